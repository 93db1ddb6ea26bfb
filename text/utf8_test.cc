#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrafel {
namespace {

TEST(Utf8, TellsTheWellFormedSequences) {
  struct Case {
    std::string bytes;
    char32_t codePoint;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"A", U'A', 1},
      {"\xC3\xA4", U'\u00E4', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\xEF\xBF\xBF", U'\uFFFF', 3},
      {"\x80", 0, 0},              // a stray continuation byte
      {"\xC0\x80", 0, 0},          // overlong
      {"\xC1\xBF", 0, 0},          // overlong
      {"\xE0\x80\x80", 0, 0},      // overlong
      {"\xF0\x80\x80\x80", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xC3", 0, 0},              // cut by the end
      {"\xE2\x82", 0, 0},
      {"\xC3\x41", 0, 0},          // no continuation byte
  };
  for (const Case& c : cases) {
    const Utf8Sequence found = utf8SequenceAt(c.bytes, 0);
    EXPECT_EQ(found.length, c.length) << c.bytes;
    if (c.length != 0) {
      EXPECT_EQ(found.codePoint, c.codePoint) << c.bytes;
    }
  }
}

// Every code point but the surrogates comes back from its bytes, and its
// UTF-16 units are one unit or a pair.
TEST(Utf8, EveryCodePointComesBack) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string bytes;
    appendUtf8(bytes, c);
    const Utf8Sequence back = utf8SequenceAt(bytes, 0);
    ASSERT_EQ(back.length, bytes.size()) << static_cast<unsigned long>(c);
    ASSERT_EQ(back.codePoint, c);
    std::u16string units;
    appendUtf16(units, c);
    ASSERT_EQ(units.size(), c < 0x10000 ? 1u : 2u);
    if (units.size() == 2) {
      ASSERT_EQ(0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00), c);
    }
  }
}

}  // namespace
}  // namespace ostrafel
