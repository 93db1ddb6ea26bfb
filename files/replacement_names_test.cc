#include "files/replacement_names.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

TEST(ReplacementNames, PosixHiddenBesideTheTargetOrShortWhenTooLong) {
  EXPECT_EQ(posixReplacementName("scene.inc", "Ab3xYz"), ".scene.inc.Ab3xYz");
  const std::string longest(kPosixNameMax - 8, 'n');  // "." + name + "." + 6 = 255
  EXPECT_EQ(posixReplacementName(longest, "Ab3xYz"), "." + longest + ".Ab3xYz");
  EXPECT_EQ(posixReplacementName(longest + "n", "Ab3xYz"), ".ostrafel.Ab3xYz");
  EXPECT_EQ(posixReplacementName(std::string(255, 'n'), "Ab3xYz"), ".ostrafel.Ab3xYz");
}

TEST(ReplacementNames, WindowsTagAndTheClassicPathLimit) {
  EXPECT_EQ(windowsReplacementPath(u"C:\\M\\gear.inc", 0x1a2b, 0), u"C:\\M\\gear.inc.1a2b-0.new");
  EXPECT_EQ(windowsReplacementPath(u"gear.inc", 7, 31), u"gear.inc.7-1f.new");
  // One character under the limit with the tag: kept; at the limit: the
  // short name in the same folder, whichever separator ends it.
  const std::u16string tag = u".7-1f.new";
  const std::u16string folder = u"C:\\M/";
  const std::size_t fits = kWindowsMaxPath - 1 - tag.size() - folder.size();
  const std::u16string name(fits, u'n');
  EXPECT_EQ(windowsReplacementPath(folder + name, 7, 31), folder + name + tag);
  EXPECT_EQ(windowsReplacementPath(folder + name + u"n", 7, 31), folder + u"ostrafel" + tag);
  EXPECT_EQ(windowsReplacementPath(u"D:" + std::u16string(300, u'n'), 7, 31),
            u"D:ostrafel" + tag);
}

}  // namespace
}  // namespace ostrafel
