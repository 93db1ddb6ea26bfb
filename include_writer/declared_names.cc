#include "include_writer/declared_names.h"

namespace ostrafel {
namespace {

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isIdentifierChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'_';
}

}  // namespace

std::u16string identifierPrefix(const std::u16string& baseName) {
  std::u16string prefix;
  prefix.reserve(baseName.size() + 1);
  if (!baseName.empty() && isAsciiDigit(baseName.front())) prefix.push_back(u'_');
  for (char16_t c : baseName) prefix.push_back(isIdentifierChar(c) ? c : u'_');
  if (prefix.size() > kLongestPrefix) prefix.resize(kLongestPrefix);
  return prefix;
}

std::u16string commentName(const std::u16string& baseName) {
  std::u16string name = baseName;
  for (char16_t& c : name) {
    if (c < 32) c = u'_';
  }
  return name;
}

}  // namespace ostrafel
