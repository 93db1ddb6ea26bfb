/*
 * Builds names for a file that is to replace another: the target's own name extended by a
 * distinguishing suffix, or, where that grows too long, a short fixed stem with the same suffix.
 */
#include "textio/replacement_names.h"

namespace ostrafel {
namespace {

std::u16string hexText(unsigned long value) {
  std::u16string text;
  // Runs at least once, so 0 gives "0", not empty text; 31 gives "f", then "1" before it.
  do {
    text.insert(text.begin(), u"0123456789abcdef"[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace

std::string posixReplacementName(std::string_view name, std::string_view letters) {
  std::string full = "." + std::string(name) + "." + std::string(letters);
  if (full.size() <= kPosixNameMax) return full;
  // Without `name`, only `letters` tells two such names apart.
  return ".ostrafel." + std::string(letters);
}

std::u16string windowsReplacementPath(const std::u16string& path, unsigned long process,
                                      unsigned long serial) {
  const std::u16string tag = u"." + hexText(process) + u"-" + hexText(serial) + u".new";
  std::u16string candidate = path + tag;
  if (candidate.size() < kWindowsMaxPath) return candidate;
  // The folder ends at the last backslash, slash or drive colon.
  const std::size_t cut = path.find_last_of(u"\\/:");
  // With process 31 and serial 0, an overlong "C:a…" becomes "C:ostrafel.1f-0.new".
  const std::size_t nameStart = cut == std::u16string::npos ? 0 : cut + 1;
  return path.substr(0, nameStart) + u"ostrafel" + tag;
}

}  // namespace ostrafel
