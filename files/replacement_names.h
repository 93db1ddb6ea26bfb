// The names of the new files that are written beside an include and then
// put in its place: pure rules, one per platform, tested on every host.
#ifndef OSTRAFEL_FILES_REPLACEMENT_NAMES_H_
#define OSTRAFEL_FILES_REPLACEMENT_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrafel {

// The longest file name (without its folder) that POSIX file systems take,
// in bytes.
inline constexpr std::size_t kPosixNameMax = 255;
// The classic Windows path limit, the terminating zero included.
inline constexpr std::size_t kWindowsMaxPath = 260;

// POSIX: the hidden name, within the target's own folder, of the new file
// for the file named `name`: "." + name + "." + `letters`, or, when that
// would be longer than kPosixNameMax bytes, ".ostrafel." + `letters`.
std::string posixReplacementName(std::string_view name, std::string_view letters);

// Windows: the full path of the new file for `path`: `path` + "." + the
// process number and `serial` in hexadecimal + ".new"; when that would not
// fit in kWindowsMaxPath, the target's folder + "ostrafel" + the same tag.
std::u16string windowsReplacementPath(const std::u16string& path, unsigned long process,
                                      unsigned long serial);

}  // namespace ostrafel

#endif  // OSTRAFEL_FILES_REPLACEMENT_NAMES_H_
