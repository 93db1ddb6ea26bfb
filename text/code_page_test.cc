#include "text/code_page.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

TEST(CodePage, AllBytesRoundTripOneToOne) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  const std::u16string text = decodeAnsi(bytes);
  ASSERT_EQ(text.size(), 256u);
  for (char16_t undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[undefined], undefined);
  EXPECT_EQ(text[0x80], u'\u20AC');
  EXPECT_EQ(text[0x8A], u'\u0160');
  EXPECT_EQ(text[0x9F], u'\u0178');
  EXPECT_EQ(text[0xFF], u'\u00FF');
  std::string back;
  encodeAnsi(text, back);
  EXPECT_EQ(back, bytes);
}

// The start of a decoded text, for every length around the text's own, and
// for texts long and short, some in the code page's upper half.
TEST(CodePage, DecodedPrefixIsTheStartOfTheWholeText) {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>(i % 7 == 0 ? 0x80 + i % 128 : 'a' + i % 26));
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{76}, bytes.size()}) {
    const std::string text = bytes.substr(0, length);
    const std::u16string whole = decodeAnsi(text);
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{75},
                              std::size_t{76}, std::size_t{77}, std::size_t{1000}}) {
      SCOPED_TRACE(testing::Message() << length << " bytes, " << count << " characters");
      EXPECT_EQ(decodeAnsiPrefix(text, count), whole.substr(0, count));
    }
  }
}

// Texts of every length around the eight characters that go at once, with
// a character of the upper half, or one outside the code page, or a
// surrogate pair, at every place: decoding into a string that held other
// text gives decodeAnsi's text, and encoding gives one byte per character,
// one "?" per pair under Windows-1252.
TEST(CodePage, TextsOfEveryLengthAndPlaceRoundTrip) {
  std::u16string reused = u"text held before";
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      SCOPED_TRACE(testing::Message() << length << " characters, the other one at " << at);
      std::string bytes;
      for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
      if (at < length) bytes[at] = static_cast<char>(0x80);  // the euro sign
      decodeAnsi(bytes, reused);
      EXPECT_EQ(reused, decodeAnsi(bytes));
      std::string back = "keep:";
      encodeAnsi(reused, back);
      EXPECT_EQ(back, "keep:" + bytes);

#ifndef _WIN32  // Windows has replacements of its own (see below)
      if (at == length) continue;
      std::u16string outside = reused;
      outside[at] = u'\u4E2D';
      std::string expected = bytes;
      expected[at] = '?';
      back.clear();
      encodeAnsi(outside, back);
      EXPECT_EQ(back, expected);
      if (at + 1 == length) continue;
      std::u16string pair = reused;
      pair[at] = 0xD83D;
      pair[at + 1] = 0xDE00;
      expected.erase(at + 1, 1);
      back.clear();
      encodeAnsi(pair, back);
      EXPECT_EQ(back, expected);
#endif
    }
  }
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
  std::string out = "keep:";
  encodeAnsi(u"\u0100\u4E2D\U0001F600\xD800x", out);
#ifdef _WIN32
  // Windows' own replacement: the best-fit letter where the code page has
  // one (U+0100 A with macron as A), and "?" for each half of a surrogate
  // pair.
  EXPECT_EQ(out, "keep:A????x");
#else
  EXPECT_EQ(out, "keep:????x");
#endif
}

}  // namespace
}  // namespace ostrafel
