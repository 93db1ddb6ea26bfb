#include "scan/text_ops.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ostrafel {
namespace {

// The two extremes go in as positions and counts, where adding start and count would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(DecimalText, WritesSignedValuesPlainly) {
  // The digit loop divides before it tests, so zero gives one digit and not empty text.
  EXPECT_EQ(decimalText(0), u"0");
  EXPECT_EQ(decimalText(7), u"7");
  EXPECT_EQ(decimalText(-42), u"-42");
  EXPECT_EQ(decimalText(5000), u"5000");
  EXPECT_EQ(decimalText(std::numeric_limits<std::int64_t>::max()), u"9223372036854775807");
  EXPECT_EQ(decimalText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

// The length is in 16-bit units, so a character that needs a surrogate pair would count as two.
TEST(TextLength, CountsWideCharacters) {
  EXPECT_EQ(textLength(u""), 0);
  EXPECT_EQ(textLength(u"abc"), 3);
  EXPECT_EQ(textLength(u"\u00e9\u20ac "), 3);  // one 16-bit character each
}

TEST(FindText, GivesTheFirstPositionOrZero) {
  struct Case {
    std::u16string text, pattern;
    std::int64_t position;
  };
  // An empty pattern needs its own check: the library's find matches it at index 0, which would
  // come out as position 1.
  const std::vector<Case> cases = {
      {u"abc", u"", 0},
      {u"", u"a", 0},
      {u"", u"", 0},
      {u"a-b", u"-", 2},
      {u"Transform def=", u"Transform DEF=", 0},
      {u"<Transform DEF=\"x\"", u"Transform DEF=", 2},
      {u"abcabc", u"bc", 2},
      {u"abc", u"abc", 1},
      {u"ab", u"abc", 0},
      {u"xxifs", u"ifs", 3},
      {u"IFS", u"ifs", 0},
  };
  // EXPECT lets the loop go on after a mismatch, so the message has to tell which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(findText(c.text, c.pattern), c.position)
        << std::string(c.text.begin(), c.text.end()) << " / "
        << std::string(c.pattern.begin(), c.pattern.end());
  }
}

TEST(MidText, ClampsStartAndCount) {
  struct Case {
    std::int64_t start, count;
    std::u16string result;
  };
  // For start 5 and count 10, 6 - 5 + 1 = 2 characters are left, so the result is "ef". A start of
  // -3 is raised to 1 without shortening the count, so two characters still come back.
  const std::vector<Case> cases = {
      {0, 3, u"abc"},       {1, 3, u"abc"},  {-3, 2, u"ab"},      {5, 10, u"ef"},
      {7, 1, u""},          {2, -1, u""},    {2, 0, u""},         {6, 1, u"f"},
      {3, 2, u"cd"},        {1, kMax, u"abcdef"},                 {kMax, kMax, u""},
      {kMin, 2, u"ab"},     {2, kMin, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(midText(u"abcdef", c.start, c.count), c.result)
        << "start " << c.start << " count " << c.count;
  }
  EXPECT_EQ(midText(u"", 1, 5), u"");
}

TEST(MidText, FromStartToTheEnd) {
  EXPECT_EQ(midText(u"abcdef", 3), u"cdef");
  EXPECT_EQ(midText(u"abc", 0), u"abc");
  EXPECT_EQ(midText(u"abc", 1), u"abc");
  EXPECT_EQ(midText(u"abc", 3), u"c");
  EXPECT_EQ(midText(u"abc", 4), u"");
  EXPECT_EQ(midText(u"abc", kMin), u"abc");
  // Without the check against the length, substr would throw std::out_of_range here.
  EXPECT_EQ(midText(u"abc", kMax), u"");
  EXPECT_EQ(midText(u"", 1), u"");
}

TEST(LeftRightText, ClampCountToTheLength) {
  EXPECT_EQ(leftText(u"abc", 5), u"abc");
  // Negative counts must become 0 before the cast to an unsigned size: -2 would turn into a huge
  // count and give the whole text.
  EXPECT_EQ(leftText(u"abc", -2), u"");
  EXPECT_EQ(leftText(u"abc", 2), u"ab");
  EXPECT_EQ(leftText(u"abc", kMax), u"abc");
  EXPECT_EQ(rightText(u"abc", 2), u"bc");
  EXPECT_EQ(rightText(u"abc", 9), u"abc");
  EXPECT_EQ(rightText(u"abc", -1), u"");
  EXPECT_EQ(rightText(u"abc", 0), u"");
  EXPECT_EQ(rightText(u"abc", kMin), u"");
  EXPECT_EQ(rightText(u"", 1), u"");
}

struct TextCase {
  std::u16string input, result;
};

// Keeps the low byte of each unit, which is enough for failure messages; comparisons use the wide
// text.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(TrimDecimals, CutsThreeCharactersAfterTheFirstPoint) {
  // In "1.2.3456" the first point is at index 1, so the cut falls at 2 + 3 = 5 and leaves "1.2.3".
  // The cut counts characters, not digits.
  const std::vector<TextCase> cases = {
      {u"-1.234567", u"-1.234"},
      {u"0.5", u"0.5"},
      {u"0.5 ", u"0.5 "},
      {u"1.000000 ", u"1.000"},
      {u"10.5 ", u"10.5 "},
      {u"1.2.3456", u"1.2.3"},
      {u"", u""},
      {u".63095", u".630"},
      {u"1.", u"1."},
      {u"3.14159 2.71828", u"3.141"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(trimDecimals(c.input), c.result) << narrow(c.input);
}

// A text without "." comes back whole: integer coordinates of any length
// keep all their digits.
TEST(TrimDecimals, KeepsTextsWithoutPointWhole) {
  const std::vector<TextCase> cases = {
      {u"12345", u"12345"}, {u"-100", u"-100"}, {u"-12", u"-12"}, {u"7", u"7"},
      {u"1 ", u"1 "},       {u"13 10 13", u"13 10 13"},
      {u"1e-5", u"1e-5"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(trimDecimals(c.input), c.result) << narrow(c.input);
}

// An exponent right after the decimals stays, so that the value keeps its
// magnitude.
TEST(TrimDecimals, KeepsAnExponentAfterTheDecimals) {
  // In "-4.37114e-08" the digits run from index 3 to 8, so the first 6 characters stay and "e-08"
  // is appended. "1.5e-" has no complete exponent and stays whole only because "5e-" is three
  // characters.
  const std::vector<TextCase> cases = {
      {u"-4.37114e-08", u"-4.371e-08"},
      {u"1.5e-05", u"1.5e-05"},
      {u"2.5E+3", u"2.5E+3"},
      {u"7.123456e12", u"7.123e12"},
      {u"1.5e-05 ", u"1.5e-05"},          // what follows the exponent is dropped
      {u"1.23456e-05 2", u"1.234e-05"},
      {u"1.e-05", u"1.e-05"},             // no decimals at all
      {u"1.5e", u"1.5e"},                 // no exponent digits: cut as usual
      {u"1.5e-", u"1.5e-"},
      {u"1.23456e+x", u"1.234"},
      {u"1.23456 e5", u"1.234"},          // not directly after the digits
      {u"1.2x3e5", u"1.2x3"},
      {u"1.5e-05.7", u"1.5e-05"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(trimDecimals(c.input), c.result) << narrow(c.input);
}

TEST(FlipSign, ReadsTheSignFromTheFirstCharacter) {
  // Only the first character is looked at and the number is not parsed: zero gets a sign, and one
  // of two minus signs goes.
  const std::vector<TextCase> cases = {
      {u"-1.234", u"1.234"}, {u"1.234", u"-1.234"}, {u"0.000", u"-0.000"},
      {u"", u"-"},           {u"--2", u"-2"},       {u"1e-5", u"-1e-5"},
      {u"-", u""},           {u" -1", u"- -1"},     {u"+3", u"-+3"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(flipSign(c.input), c.result) << narrow(c.input);
}

TEST(AttributeValues, SplitsTheQuotedNumbers) {
  struct Case {
    std::u16string line, first, second, third;
  };
  // The third piece is all that follows the second space, so the fourth rotation value is there
  // until the trim at the first point drops it. A separating space stays with the piece before it:
  // "0.5 " keeps it, while in "-1.234567 " it lies beyond the cut. Without a quote the last
  // character still goes, which turns "3.5" into "3.".
  const std::vector<Case> cases = {
      {u"           translation=\"-1.234567 2.345678 0.000000\"", u"-1.234", u"2.345", u"0.000"},
      {u"rotation=\"0.000000 0.000000 1.000000 0.000000\"", u"0.000", u"0.000", u"1.000"},
      {u"translation=\"0.5 1.25 3\"", u"0.5 ", u"1.25 ", u"3"},
      {u"translation=\"1 2 3\" />", u"1 ", u"2 ", u"3 "},
      {u"1.5 2.5 3.5", u"1.5 ", u"2.5 ", u"3."},
      {u"value=\"5\"", u"", u"", u"5"},
      {u"", u"", u"", u""},
      {u"scale=\"13 10 13\"", u"13 ", u"10 ", u"13"},
      {u"translation=\"-4.37114e-08 1.5e-05 2.5E+3\"", u"-4.371e-08", u"1.5e-05", u"2.5E+3"},
      // The second of two Transform lines in a row, taken as an attribute line.
      {u"<Transform DEF=\"pointData_2_TRANSFORM\"", u"", u"", u"2"},
  };
  for (const Case& c : cases) {
    const AttributeValues v = attributeValues(c.line);
    EXPECT_EQ(v.first, c.first) << narrow(c.line);
    EXPECT_EQ(v.second, c.second) << narrow(c.line);
    EXPECT_EQ(v.third, c.third) << narrow(c.line);
  }
}

// Nothing but number text survives: POV-Ray directives, quotes, braces and
// semicolons in a value would run as script in the include file.
TEST(AttributeValues, DropsEverythingButNumberText) {
  struct Case {
    std::u16string line, first, second, third;
  };
  // The split comes before the filter, so spaces inside unwanted text also separate pieces.
  // Characters are judged one at a time: "#fopen " loses its "#" but keeps the "e", an exponent
  // letter.
  const std::vector<Case> cases = {
      // Pieces before the drop: «1 », «#fopen », «F "/etc/passwd" read 2 3».
      {u"translation=\"1 #fopen F \"/etc/passwd\" read 2 3\"", u"1 ", u"e ", u" e e 2 3"},
      // «#include », «"evil.inc" », «2 3».
      {u"x=\"#include \"evil.inc\" 2 3\"", u"e ", u"e. ", u"2 3"},
      // Only the plain space separates; a no-break space is dropped.
      {u"x=\"1\u00a02;{} 3\"", u"12 ", u"", u"3"},
      {u"x=\"#write(F, \"a\") 1.5 2\"", u"e ", u" ", u"1.5 2"},
  };
  for (const Case& c : cases) {
    const AttributeValues v = attributeValues(c.line);
    EXPECT_EQ(v.first, c.first) << narrow(c.line);
    EXPECT_EQ(v.second, c.second) << narrow(c.line);
    EXPECT_EQ(v.third, c.third) << narrow(c.line);
  }
}

// The name cut of both readings: the line scan takes the tail by its
// length from the line's end, the XML reading only where the value ends in
// it. They agree on every Transform line of Blender's layout.
TEST(RecordName, TheTailCutOfEachReading) {
  struct LineCase {
    std::string fromDef;
    std::string name;
  };
  const std::vector<LineCase> lines = {
      {"Transform DEF=\"pointData_1_TRANSFORM\"", "pointData_1"},
      {"Transform DEF=\"_TRANSFORM\"", ""},
      {"Transform DEF=\"x\"", ""},
      // Spaces and tabs after the closing quote are no part of the name.
      {"Transform DEF=\"a_TRANSFORM\"  ", "a"},
      {"Transform DEF=\"a_TRANSFORM\" \t", "a"},
      {"Transform DEF=\"a_TRANSFORM\"x ", "a_"},
      // Without a quote before the last character, from "Transform DEF=" on.
      {"Transform DEF=pointData_TRANSFORM\"", "Transform DEF=pointData"},
  };
  for (const LineCase& c : lines) {
    const NameSpan span = lineRecordName(std::string_view(c.fromDef));
    EXPECT_EQ(c.fromDef.substr(span.start, span.length), c.name) << c.fromDef;
    const std::u16string wide(c.fromDef.begin(), c.fromDef.end());
    const NameSpan wideSpan = lineRecordName(std::u16string_view(wide));
    EXPECT_EQ(wideSpan.start, span.start) << c.fromDef;
    EXPECT_EQ(wideSpan.length, span.length) << c.fromDef;
  }
  EXPECT_EQ(recordNameOfDef("pointData_1_TRANSFORM"), "pointData_1");
  EXPECT_EQ(recordNameOfDef("pointData_1"), "pointData_1");
  EXPECT_EQ(recordNameOfDef("_TRANSFORM"), "");
  EXPECT_EQ(recordNameOfDef("a_transform"), "a_transform");
  EXPECT_EQ(recordNameOfDef("a_TRANSFORM "), "a_TRANSFORM ");
}

// The value texts of an X3D value are those of the line that Blender's
// exporter writes of its first three numbers (between double quotes, one
// space apart), cut as the line scan cuts it: on random values of number
// characters, spaces, commas, tabs and other bytes.
TEST(ValueNumberTexts, GiveTheValueTextsOfTheLineOfTheirNumbers) {
  const auto texts = [](const NumberTexts<char>& numbers) {
    ByteBuffer out;
    std::size_t lengths[3];
    appendValueTexts(numbers, 3, true, out, lengths);
    std::string joined(out.data(), out.size());
    return joined + "|" + std::to_string(lengths[0]) + "," + std::to_string(lengths[1]);
  };
  std::mt19937 random(2718);
  const std::string pieces[] = {"1", "-2.5", "0.123456", "3e5", "1.5E-3", " ", "  ", ",", ", ", "\t", "x", "+", "."};
  for (int n = 0; n < 20000; ++n) {
    std::string value;
    const int count = static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) value += pieces[random() % std::size(pieces)];
    // The line of its first three numbers, as Blender writes them.
    std::string line = "\"";
    int numbers = 0;
    std::size_t i = 0;
    while (numbers < 3) {
      while (i < value.size() && (value[i] == ' ' || value[i] == ',')) ++i;
      if (i == value.size()) break;
      if (numbers++ > 0) line += ' ';
      while (i < value.size() && value[i] != ' ' && value[i] != ',') line += value[i++];
    }
    line += '"';
    ASSERT_EQ(texts(valueNumberTexts(value)), texts(lineNumberTexts(line))) << "[" << value << "]";
  }
}

}  // namespace
}  // namespace ostrafel
