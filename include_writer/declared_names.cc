/*
 * Turns the input's base name into text for the include file: a restricted ASCII prefix, built by
 * one template for wide and byte strings alike, and a lightly changed name for a comment.
 */
#include "include_writer/declared_names.h"

namespace ostrafel {
namespace {

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isIdentifierChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'_';
}

// The prefix in characters of type Char: all of them are ASCII.
template <class Char>
std::basic_string<Char> prefixOf(const std::u16string& baseName) {
  std::basic_string<Char> prefix;
  prefix.reserve(baseName.size() + 1);
  // Tested on the original first character, before any replacement: "7up-a" becomes "_7up_a",
  // while "-7" becomes "_7" with no second underscore.
  if (!baseName.empty() && isAsciiDigit(baseName.front())) prefix.push_back('_');
  for (char16_t c : baseName) prefix.push_back(isIdentifierChar(c) ? static_cast<Char>(c) : Char('_'));
  // Cut last, so the added underscore counts towards the limit.
  if (prefix.size() > kLongestPrefix) prefix.resize(kLongestPrefix);
  return prefix;
}

}  // namespace

std::u16string identifierPrefix(const std::u16string& baseName) { return prefixOf<char16_t>(baseName); }

std::string identifierPrefixBytes(const std::u16string& baseName) { return prefixOf<char>(baseName); }

std::u16string commentName(const std::u16string& baseName) {
  std::u16string name = baseName;
  for (char16_t& c : name) {
    if (c < 32) c = u'_';
  }
  return name;
}

}  // namespace ostrafel
