/*
 * Runs caseBlindPatterns over a table of patterns and compares whole lists, so the order and
 * number of the results count as well as their text.
 */
#include "dialogs/file_patterns.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

TEST(FilePatterns, CaseBlindPatterns) {
  struct Case {
    std::u16string pattern;
    std::vector<std::u16string> patterns;
  };
  const Case cases[] = {
      {u"*.x3d", {u"*.[xX]3[dD]"}},
      {u"*.X3D", {u"*.[xX]3[dD]"}},
      {u"*", {u"*"}},
      {u"*.x3d;*.x3dv", {u"*.[xX]3[dD]", u"*.[xX]3[dD][vV]"}},
      {u" *.x3d ; ;*.wrl;", {u"*.[xX]3[dD]", u"*.[wW][rR][lL]"}},
      {u"scene?.[ab]*", {u"[sS][cC][eE][nN][eE]?.[aAbB]*"}},  // a bracket keeps its place
      {u"kurv\u00e9.x3d", {u"[kK][uU][rR][vV]\u00e9.[xX]3[dD]"}},  // only ASCII letters
      {u"", {}},
      {u";", {}},
  };
  for (const Case& c : cases) {
    // Names the failing row. Narrowing to char touches only this label, not the text compared.
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    EXPECT_EQ(caseBlindPatterns(c.pattern), c.patterns);
  }
}

}  // namespace
}  // namespace ostrafel
