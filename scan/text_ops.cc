#include "scan/text_ops.h"

namespace ostrafel {

std::u16string decimalText(std::int64_t value) {
  // Work on the magnitude as unsigned, so that the lowest value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::u16string text;
  if (value < 0) text.push_back(u'-');
  while (n > 0) text.push_back(digits[--n]);
  return text;
}

}  // namespace ostrafel
