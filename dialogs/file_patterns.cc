/*
 * Rewrites a filter's pattern list into globs that match either case of a letter.
 * caseBlindPatterns cuts and trims the parts, and caseBlind walks each one once, tracking whether
 * it is inside a bracket.
 */
#include "dialogs/file_patterns.h"

namespace ostrafel {
namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string caseBlind(std::u16string_view part) {
  std::u16string out;
  bool inBracket = false;
  for (const char16_t c : part) {
    if (inBracket) {
      // Inside a bracket the letter's other case joins the same set.
      out.push_back(c);
      if (c == u']') {
        inBracket = false;
      } else if (isAsciiLetter(c)) {
        // The two cases of an ASCII letter differ only in bit 0x20, so flipping it turns "a"
        // (0x61) into "A" (0x41).
        out.push_back(static_cast<char16_t>(c ^ 0x20));
      }
    } else if (c == u'[') {
      inBracket = true;
      out.push_back(c);
    } else if (isAsciiLetter(c)) {
      const char16_t lower = static_cast<char16_t>(c | 0x20);
      out += {u'[', lower, static_cast<char16_t>(lower ^ 0x20), u']'};
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::vector<std::u16string> caseBlindPatterns(const std::u16string& pattern) {
  std::vector<std::u16string> patterns;
  std::size_t start = 0;
  // The last part sets start to size + 1, which ends the loop. For "a;" the empty part at start 2
  // is still visited, then dropped.
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(u';', start);
    if (end == std::u16string::npos) end = pattern.size();
    std::u16string_view part(pattern.data() + start, end - start);
    while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == u' ') part.remove_suffix(1);
    if (!part.empty()) patterns.push_back(caseBlind(part));
    start = end + 1;
  }
  return patterns;
}

}  // namespace ostrafel
