/*
 * Runs two console text conversions over tables of input and expected output; a failing row does
 * not stop the later ones.
 */
#include "console/console_text.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

TEST(ConsoleText, LineFeedsBecomeCrLf) {
  const struct {
    std::u16string text, expected;
  } cases[] = {
      {u"", u""},
      {u"a\n", u"a\r\n"},
      {u"a\nb\n\n", u"a\r\nb\r\n\r\n"},
      {u"no end", u"no end"},
      {u"a\r\n", u"a\r\r\n"},  // every LF, whatever stands before it
  };
  for (const auto& c : cases) {
    // Narrowing each UTF-16 unit to a char only labels a failure; the comparison below uses the
    // full text.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(withCrLfLineEnds(c.text), c.expected);
  }
}

// The octal form has three digits: 0x9b is 2*64 + 3*8 + 3, so it gives \233 and the "2J" after it
// stays text.
TEST(ConsoleText, ControlCharactersAreEscapedInOctal) {
  const struct {
    std::u16string name, shown;
  } cases[] = {
      {u"scene.x3d", u"scene.x3d"},
      {u"\x1b]0;owned\a.x3d", u"\\033]0;owned\\007.x3d"},
      {u"a\nb\rc\td", u"a\\012b\\015c\\011d"},
      {u"del\x7f", u"del\\177"},
      {u"c1\u009b2J", u"c1\\2332J"},
      {u"kurv\u00e9 \u00a0ok", u"kurv\u00e9 \u00a0ok"},  // printable beyond ASCII stays
      {u"back\\slash", u"back\\slash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown.begin(), c.shown.end()));
    EXPECT_EQ(escapeControls(c.name), c.shown);
  }
}

}  // namespace
}  // namespace ostrafel
