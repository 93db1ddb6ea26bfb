/*
 * Each builder joins the target's name and a tag, or a fixed short stem and the tag where the
 * platform's limit would be passed.
 */
#include "files/replacement_names.h"

namespace ostrafel {
namespace {

std::u16string hexText(unsigned long value) {
  std::u16string text;
  do {
    // Digits come lowest first, so each goes in front: 31 gives "f", then "1f".
    text.insert(text.begin(), u"0123456789abcdef"[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace

std::string posixReplacementName(std::string_view name, std::string_view letters) {
  std::string full(1, '.');
  // The 2 counts both dots: with six letters, a 247-byte name still fits.
  if (name.size() + letters.size() + 2 <= kPosixNameMax) {
    full.append(name);
  } else {
    full.append("ostrafel");
  }
  full.append(1, '.').append(letters);
  return full;
}

std::u16string windowsReplacementPath(const std::u16string& path, unsigned long process,
                                      unsigned long serial) {
  std::u16string tag(1, u'.');
  tag.append(hexText(process)).append(1, u'-').append(hexText(serial)).append(u".new");
  std::u16string candidate = path;
  // Equality is already too long, since the terminating zero needs a place.
  if (path.size() + tag.size() >= kWindowsMaxPath) {
    // The folder ends at the last backslash, slash or drive colon.
    const std::size_t cut = path.find_last_of(u"\\/:");
    // Keeps the separator itself, so "D:" stays; without one, the stem stands alone.
    candidate.resize(cut == std::u16string::npos ? 0 : cut + 1);
    candidate.append(u"ostrafel");
  }
  candidate.append(tag);
  return candidate;
}

}  // namespace ostrafel
