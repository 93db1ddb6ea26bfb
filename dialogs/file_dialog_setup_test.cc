/*
 * Holds the preparation of the open-file dialog to literal inputs and results: splitting and
 * zero-terminating the filter, dividing the default path, cutting long names and refusing invalid
 * ones. The functions are called directly, so no dialog opens.
 */
#include "dialogs/file_dialog_setup.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

TEST(FileDialogSetup, FilterSplitsIntoPairs) {
  EXPECT_EQ(filterPairs(u"x3d (*.x3d)|*.x3d"), (std::vector<FilterPair>{{u"x3d (*.x3d)", u"*.x3d"}}));
  EXPECT_EQ(filterPairs(u"X3D|*.x3d|All|*"),
            (std::vector<FilterPair>{{u"X3D", u"*.x3d"}, {u"All", u"*"}}));
  EXPECT_EQ(filterPairs(u"lonely"), (std::vector<FilterPair>{{u"lonely", u""}}));
  // No pair at all, rather than one pair of empty texts.
  EXPECT_EQ(filterPairs(u""), std::vector<FilterPair>{});
}

TEST(FileDialogSetup, WindowsFilterListEndsInTwoZeros) {
  using namespace std::string_literals;
  // The s suffix keeps the zeros inside the literal; read as a plain pointer, the expected text
  // would end at the first one.
  EXPECT_EQ(windowsFilterList(u"x3d (*.x3d)|*.x3d"), u"x3d (*.x3d)\0*.x3d\0\0"s);
  EXPECT_EQ(windowsFilterList(u"a|*.a|b|*.b;*.c"), u"a\0*.a\0b\0*.b;*.c\0\0"s);
  EXPECT_EQ(windowsFilterList(u""), u"\0\0"s);
}

TEST(FileDialogSetup, InitialFolderAndName) {
  struct Case {
    std::u16string defaultFile;
    InitialFile initial;
  };
  const Case cases[] = {
      {u"C:\\file.x3d", {u"C:", u"file.x3d"}},
      {u"robot.x3d", {u"", u"robot.x3d"}},
      {u"D:\\Models\\bad?.x3d", {u"D:\\Models", u""}},
      {u"\\root.x3d", {u"", u""}},  // backslash first: the whole text is the name, and invalid
      {u"D:/Models/gear.x3d", {u"", u""}},  // a slash does not split, and is invalid in a name
      {u"D:\\Models\\", {u"D:\\Models", u""}},
      {u"", {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultFile.begin(), c.defaultFile.end()));
    EXPECT_EQ(initialFile(c.defaultFile), c.initial);
  }
}

TEST(FileDialogSetup, InitialNameIsCutTo259Characters) {
  const std::u16string name(300, u'n');
  // The limit counts the name alone: the folder in front uses up none of the 259 characters.
  EXPECT_EQ(initialFile(u"C:\\" + name).name, name.substr(0, 259));
  EXPECT_EQ(initialFile(name).name.size(), 259u);
}

TEST(FileDialogSetup, ValidFileNames) {
  EXPECT_TRUE(isValidFileName(u"file.x3d"));
  EXPECT_TRUE(isValidFileName(u"kurv\u00e9 (2).x3d"));
  EXPECT_FALSE(isValidFileName(u""));
  // 1 and 31 are the two ends of the refused control range. Each character stands between two
  // valid letters, so it alone causes the refusal.
  for (const char16_t bad : std::u16string(u"\x01\x1f\"*/:<>?\\|")) {
    EXPECT_FALSE(isValidFileName(u"a" + std::u16string(1, bad) + u"b")) << int(bad);
  }
}

}  // namespace
}  // namespace ostrafel
