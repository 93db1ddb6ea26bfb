// How the open-file dialog is prepared from its texts, the same on every
// platform: the filter pairs, the initial folder and name, and which names
// the name box may start with.
#ifndef OSTRAFEL_DIALOGS_FILE_DIALOG_SETUP_H_
#define OSTRAFEL_DIALOGS_FILE_DIALOG_SETUP_H_

#include <cstddef>
#include <string>
#include <vector>

namespace ostrafel {

// The dialog's name buffer holds this many characters, the terminating zero
// included.
inline constexpr std::size_t kFileNameBufferSize = 260;

struct FilterPair {
  std::u16string description;
  std::u16string pattern;
  bool operator==(const FilterPair&) const = default;
};

// Splits "description|pattern|description|pattern..." at each "|". A last
// description without its pattern gets an empty pattern.
std::vector<FilterPair> filterPairs(const std::u16string& filter);

// The filter as Windows' open-file dialog takes it: each "|" a terminating
// zero, and two more zeros at the end.
std::u16string windowsFilterList(const std::u16string& filter);

struct InitialFile {
  std::u16string folder;  // empty: the dialog's own choice
  std::u16string name;    // empty: the name box starts empty
  bool operator==(const InitialFile&) const = default;
};

// Splits `defaultFile` at its last backslash when that stands after the first
// character; cuts the name to 259 characters and leaves it out when it is not
// a valid file name.
InitialFile initialFile(const std::u16string& defaultFile);

// False for empty text and for a name holding a control character (1 to 31)
// or any of " * / : < > ? \ |.
bool isValidFileName(const std::u16string& name);

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_FILE_DIALOG_SETUP_H_
