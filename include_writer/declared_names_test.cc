/*
 * Pins how a base name turns into the forms the include file needs: a declared identifier, the
 * same identifier as bytes, and the text of the opening comment. The first cases call
 * identifierPrefix, identifierPrefixBytes and commentName directly. The later ones run writeHeader
 * and writeLathe through bytesWrittenBy and look at the bytes, so they also cover how those
 * writers use the names.
 */
#include "include_writer/declared_names.h"

#include <gtest/gtest.h>

#include <string>

#include "include_writer/include_sections.h"
#include "testing/include_test_support.h"

namespace ostrafel {
namespace {

TEST(IdentifierPrefix, MakesAPovRayIdentifierOfTheBaseName) {
  // A character outside A-Z, a-z, 0-9 and _ becomes _, and a leading digit gets a _ put before it,
  // so "2023 curve" turns into "_2023_curve". The last case holds the ASCII neighbours of the
  // three ranges, such as @ before A and : after 9.
  const struct {
    std::u16string baseName;
    std::u16string prefix;
  } cases[] = {
      {u"curve", u"curve"},
      {u"arm.left", u"arm_left"},
      {u"my-scene", u"my_scene"},
      {u"2023 curve", u"_2023_curve"},
      {u"9", u"_9"},
      {u"", u""},
      {u"_x", u"_x"},
      {u"_2", u"_2"},
      {u"Az_09", u"Az_09"},
      {u"kurv\u00E9", u"kurv_"},
      {u"\U0001F600a", u"__a"},  // one "_" per 16-bit character
      {u"a\rb\nc\td", u"a_b_c_d"},
      {u"@[`{/:", u"______"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(identifierPrefix(c.baseName), c.prefix)
        << std::string(c.baseName.begin(), c.baseName.end());
    // The bytes the writer declares: the same characters, one byte each.
    EXPECT_EQ(identifierPrefixBytes(c.baseName), std::string(c.prefix.begin(), c.prefix.end()))
        << std::string(c.baseName.begin(), c.baseName.end());
  }
}

// Cut so that prefix + "_sweep_linear" stays within POV-Ray's 255
// characters, after the "_" before a digit.
TEST(IdentifierPrefix, IsCutToFitTheLongestDeclaredName) {
  // The suffix has 13 characters, which leaves 255 - 13 = 242 for the prefix. A 7 followed by 241
  // a's grows to 243 with its _ and loses the last a, while a 7 followed by 240 a's just fits.
  const std::u16string a241(241, u'a');
  const struct {
    std::u16string baseName;
    std::u16string prefix;
  } cases[] = {
      {a241 + u"b", a241 + u"b"},
      {a241 + u"bc", a241 + u"b"},
      {std::u16string(1000, u'x'), std::u16string(242, u'x')},
      {u"7" + a241, u"_7" + a241.substr(0, 240)},
      {u"7" + a241.substr(0, 240), u"_7" + a241.substr(0, 240)},
      {a241 + u".x3d", a241 + u"_"},
      {a241 + u"\U0001F600", a241 + u"_"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(identifierPrefix(c.baseName), c.prefix) << c.baseName.size() << " characters";
    EXPECT_LE(identifierPrefix(c.baseName).size(), 242u);
    EXPECT_EQ(identifierPrefixBytes(c.baseName), std::string(c.prefix.begin(), c.prefix.end()))
        << c.baseName.size() << " characters";
  }
}

TEST(CommentName, WritesEachControlCharacterAsUnderscore) {
  std::u16string all;
  for (char16_t c = 0; c < 32; ++c) all.push_back(c);
  EXPECT_EQ(commentName(all), std::u16string(32, u'_'));
  // Only codes below 32 are replaced; spaces, dots, U+007F and accented letters stay, as a comment
  // can hold them.
  EXPECT_EQ(commentName(u"a b.c-\u007F\u00E9 2023"), u"a b.c-\u007F\u00E9 2023");
}

// A CR or LF in the base name cannot end the comment and put script into
// the include: line 1 stays one line.
TEST(WriteHeader, KeepsLineOneOneLineWhateverTheBaseName) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    // The length 19 is given because the name holds a NUL, at which a string built from the
    // pointer alone would end.
    writeHeader(writer, std::u16string(u"a\r#declare X=1;\nb\0c", 19));
  });
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n//   p.wendlo")),
            "//   pointData from a_#declare X=1;_b_c.x3d");
}

TEST(WriteHeader, KeepsTheBaseNameItselfOtherwise) {
  const std::string bytes = bytesWrittenBy(
      [](TextLineWriter& writer) { writeHeader(writer, u"2023 arm.left-\u00E9"); });
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "//   pointData from 2023 arm.left-\xE9.x3d");
}

TEST(DeclaredNames, AnEmptyBaseNameGivesBareSuffixes) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    writeLathe(writer, makeTable({makeRecord(u"pointData_1", u"1", u"2", u"3", u"1")}), u"");
  });
  EXPECT_NE(bytes.find("\r\n#declare _lathe =\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrafel
