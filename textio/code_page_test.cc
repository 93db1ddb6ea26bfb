#include "textio/code_page.h"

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
