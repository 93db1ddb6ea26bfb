#include "include_writer/povray_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace ostrafel {
namespace {

// Each value as POV-Ray 3.7 printed it for the same text with str(V, 0, 6).
TEST(PovrayNumber, ReadsTheTextsThatPovRayTakesAsNumbers) {
  const struct {
    std::u16string text;
    double value;
  } cases[] = {
      {u"1.000", 1.0},      {u"-0.750", -0.75},  {u"0", 0.0},          {u"13 ", 13.0},
      {u"-13 ", -13.0},     {u" 2.5", 2.5},      {u".5", 0.5},         {u"-.5", -0.5},
      {u"1.", 1.0},         {u"00.5", 0.5},      {u"1e5", 1e5},        {u"1E5", 1e5},
      {u"1e+5", 1e5},       {u"1.e5", 1e5},      {u"1.5e-05", 1.5e-5}, {u"1.5e-", 1.5},
      {u"2.0e+", 2.0},      {u"1.25e", 1.25},    {u"1e", 1.0},         {u"+1", 1.0},
      {u"-+1", -1.0},       {u"+-1", -1.0},      {u"--1", 1.0},        {u"- 1", -1.0},
      {u"358.918", 358.918}, {u"1.00000000000000001e20", 1e20},
  };
  for (const auto& c : cases) {
    const std::optional<double> value = povrayNumber(c.text);
    ASSERT_TRUE(value.has_value()) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(*value, c.value) << std::string(c.text.begin(), c.text.end());
  }
}

// -0.000 and 0.000 are one coordinate.
TEST(PovrayNumber, MinusZeroEqualsZero) {
  EXPECT_EQ(povrayNumber(u"-0.000"), povrayNumber(u"0.000"));
  EXPECT_EQ(povrayNumber(u"-0.000"), std::optional<double>(0.0));
}

TEST(PovrayNumber, AnythingElseIsNoNumber) {
  for (const std::u16string text :
       {u"", u"-", u" ", u".", u"e5", u"-e", u"inf", u"nan", u"-infinity", u"0x10", u"1 2", u"1,5",
        u"1e5e", u"1.5e-05x", u"1-", u"1e--5", u"1.0.0", u"\u0661", u"1\u00A0", u"1e999", u"a1"}) {
    EXPECT_FALSE(povrayNumber(text).has_value()) << std::string(text.begin(), text.end());
  }
}

// The short way for plain decimals against the full parse of the same
// text: "1.5" against "1.5e0", which takes the long way.
TEST(PovrayNumber, ReadsPlainDecimalsAsTheFullParseDoes) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    std::string text;
    for (int d = 0; d < digits; ++d) text.push_back(static_cast<char>('0' + random() % 10));
    const std::size_t point = random() % (text.size() + 1);
    text.insert(point, ".");
    const std::u16string plain(text.begin(), text.end());
    const std::u16string withExponent = plain + u"e0";
    SCOPED_TRACE(text);
    const std::optional<double> fast = povrayNumber(plain);
    const std::optional<double> full = povrayNumber(withExponent);
    ASSERT_TRUE(fast.has_value() && full.has_value());
    ASSERT_EQ(*fast, *full);
  }
}

// The bytes form, which reads no byte outside ASCII as a number character,
// against the wide form of the same bytes taken one character each; and the
// length of the number without the signs and spaces around it.
TEST(PovrayNumber, BytesAreReadAsTheirWideTextAndTheNumberIsMeasured) {
  const std::string alphabet = std::string("0123456789.+- \teE") + "\x80\xe9\xff" + "a";
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 9);
    for (int k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
    std::u16string wide;
    for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    SCOPED_TRACE(text);
    std::size_t numberLength = 99;
    const std::optional<double> value = povrayNumber(std::string_view(text), numberLength);
    ASSERT_EQ(value, povrayNumber(wide));
    ASSERT_EQ(value, povrayNumber(std::string_view(text)));
    if (!value) {
      ASSERT_EQ(numberLength, 0u);
      continue;
    }
    const std::size_t start = text.find_first_not_of(" \t+-");
    const std::size_t end = text.find_last_not_of(" \t");
    ASSERT_EQ(numberLength, end - start + 1);
  }
}

}  // namespace
}  // namespace ostrafel
