/*
 * Checks the names derived from a path against tables of literal results, once for each path
 * style, and then the preview name, the program name test and the counting of 16-bit units. The
 * table tests run each row through the functions and compare whole strings. The functions work on
 * text alone, so the paths need not exist, and the tests share no state and can run in any order.
 */
#include "run/file_names.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

// One row: an input path and the four names expected from it. Rows are filled by position and the
// fields have one type, so literals in the wrong order would still compile; keep the order of the
// fields and of the rows the same.
struct NameCase {
  const char16_t* path;
  const char16_t* pathPart;
  const char16_t* filePart;
  const char16_t* baseName;
  const char16_t* outputPath;
};

// The cut is by length, not at the last dot: "scene.x3dv" less four units keeps its dot, and
// "sketch" becomes "sk". "a.x3dzz" ends in "x3dzz", not ".x3dz", so it loses four units and leaves
// "a.x".
TEST(FileNames, DeriveFromTheChosenPath) {
  const NameCase cases[] = {
      {u"D:\\Models\\gear.x3d", u"D:\\Models\\", u"gear.x3d", u"gear", u"D:\\Models\\gear.inc"},
      {u"D:\\scenes\\arm.left.x3d", u"D:\\scenes\\", u"arm.left.x3d", u"arm.left",
       u"D:\\scenes\\arm.left.inc"},
      {u"D:\\Models\\Gear.X3D", u"D:\\Models\\", u"Gear.X3D", u"Gear", u"D:\\Models\\Gear.inc"},
      {u"D:\\Models\\plant.wrl", u"D:\\Models\\", u"plant.wrl", u"plant", u"D:\\Models\\plant.inc"},
      {u"D:\\Models\\scene.x3dv", u"D:\\Models\\", u"scene.x3dv", u"scene.",
       u"D:\\Models\\scene..inc"},
      {u"D:\\Models\\sketch", u"D:\\Models\\", u"sketch", u"sk", u"D:\\Models\\sk.inc"},
      {u"D:\\Models\\a.x", u"D:\\Models\\", u"a.x", u"", u"D:\\Models\\.inc"},
      {u"D:\\Models\\.x3d", u"D:\\Models\\", u".x3d", u"", u"D:\\Models\\.inc"},
      {u"D:/Models/gear.x3d", u"D:/Models/", u"gear.x3d", u"gear", u"D:/Models/gear.inc"},
      {u"D:\\Models/parts\\gear.x3d", u"D:\\Models/parts\\", u"gear.x3d", u"gear",
       u"D:\\Models/parts\\gear.inc"},
      {u"D:\\gear.x3d", u"D:\\", u"gear.x3d", u"gear", u"D:\\gear.inc"},
      // Beyond the worked examples: no separator, a drive colon, a trailing
      // separator, the empty path and the .inc that names itself.
      {u"gear.x3d", u"", u"gear.x3d", u"gear", u"gear.inc"},
      {u"C:gear.x3d", u"", u"C:gear.x3d", u"C:gear", u"C:gear.inc"},
      {u"/home/u/models/", u"/home/u/models/", u"", u"", u"/home/u/models/.inc"},
      {u"", u"", u"", u"", u".inc"},
      {u"D:\\Models\\gear.inc", u"D:\\Models\\", u"gear.inc", u"gear", u"D:\\Models\\gear.inc"},
      // A compressed scene gives the include of its plain text.
      {u"D:\\Models\\scene.x3dz", u"D:\\Models\\", u"scene.x3dz", u"scene", u"D:\\Models\\scene.inc"},
      {u"/m/Scene.X3DZ", u"/m/", u"Scene.X3DZ", u"Scene", u"/m/Scene.inc"},
      {u"/m/.x3dz", u"/m/", u".x3dz", u"", u"/m/.inc"},
      {u"/m/a.x3dzz", u"/m/", u"a.x3dzz", u"a.x", u"/m/a.x.inc"},
  };
  for (const NameCase& c : cases) {
    const std::u16string path = c.path;
    // The rows share the checks below, so the trace tells which path failed. Each unit is narrowed
    // to a char, which keeps the text readable as the paths here are ASCII.
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_EQ(pathPart(path, PathStyle::windows), c.pathPart);
    EXPECT_EQ(filePart(path, PathStyle::windows), c.filePart);
    EXPECT_EQ(baseName(path, PathStyle::windows), c.baseName);
    EXPECT_EQ(outputPath(path, PathStyle::windows), c.outputPath);
    // No unit may be lost or doubled where the path is split.
    EXPECT_EQ(pathPart(path, PathStyle::windows) + filePart(path, PathStyle::windows), path);
  }
}

// On POSIX a backslash is part of a name: only the slash separates, so the
// names follow the file that is really written.
TEST(FileNames, PosixSeparatesAtSlashesOnly) {
  // Some paths of the Windows table come back with other results: "D:\Models/parts\gear.x3d" is
  // now cut after "D:\Models/", and its file part keeps the backslash.
  const NameCase cases[] = {
      {u"/home/u/gear.x3d", u"/home/u/", u"gear.x3d", u"gear", u"/home/u/gear.inc"},
      {u"a\\b.x3d", u"", u"a\\b.x3d", u"a\\b", u"a\\b.inc"},
      {u"/m/a\\b.x3d", u"/m/", u"a\\b.x3d", u"a\\b", u"/m/a\\b.inc"},
      {u"D:\\Models\\gear.x3d", u"", u"D:\\Models\\gear.x3d", u"D:\\Models\\gear",
       u"D:\\Models\\gear.inc"},
      {u"D:\\Models/parts\\gear.x3d", u"D:\\Models/", u"parts\\gear.x3d", u"parts\\gear",
       u"D:\\Models/parts\\gear.inc"},
      {u"gear.x3d", u"", u"gear.x3d", u"gear", u"gear.inc"},
      {u"", u"", u"", u"", u".inc"},
  };
  for (const NameCase& c : cases) {
    const std::u16string path = c.path;
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_EQ(pathPart(path, PathStyle::posix), c.pathPart);
    EXPECT_EQ(filePart(path, PathStyle::posix), c.filePart);
    EXPECT_EQ(baseName(path, PathStyle::posix), c.baseName);
    EXPECT_EQ(outputPath(path, PathStyle::posix), c.outputPath);
  }
}

// The preview name replaces the include's ending: "Gear.inc" becomes "Gear_preview.pov". With an
// empty base name only "_preview.pov" is left.
TEST(FileNames, PreviewSceneBesideTheInclude) {
  EXPECT_EQ(previewPath(u"D:\\Models\\Gear.X3D", PathStyle::windows), u"D:\\Models\\Gear_preview.pov");
  EXPECT_EQ(previewPath(u"/m/scene.x3dz", PathStyle::posix), u"/m/scene_preview.pov");
  EXPECT_EQ(previewPath(u"a\\b.x3d", PathStyle::posix), u"a\\b_preview.pov");
  EXPECT_EQ(previewPath(u"/m/.x3d", PathStyle::posix), u"/m/_preview.pov");
}

TEST(FileNames, TheProgramForPovray37ByItsName) {
  // The style is part of the row, as this table mixes Windows and POSIX paths.
  struct Case {
    const char16_t* path;
    PathStyle style;
    bool povray37;
  } cases[] = {
      {u"C:\\Tools\\ostrafel-povray37.exe", PathStyle::windows, true},
      {u"C:\\Tools\\OSTRAFEL-POVRAY37.EXE", PathStyle::windows, true},
      {u"C:\\Users\\u\\Desktop\\ostrafel-povray37 - Copy.exe", PathStyle::windows, true},
      {u"C:\\Tools\\ostrafel.exe", PathStyle::windows, false},
      {u"C:\\povray37\\ostrafel.exe", PathStyle::windows, false},  // the folder does not count
      {u"/usr/local/bin/ostrafel-povray37", PathStyle::posix, true},
      {u"/opt/povray37/ostrafel", PathStyle::posix, false},
      {u"ostrafel", PathStyle::posix, false},
      {u"", PathStyle::windows, false},
  };
  for (const Case& c : cases) {
    const std::u16string path = c.path;
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_EQ(namesPovray37Program(path, c.style), c.povray37);
  }
}

TEST(FileNames, CountSixteenBitUnits) {
  // "é" is one unit, a character beyond the 16-bit range two: the four units
  // dropped are the four last ones, whatever they are.
  for (const PathStyle style : {PathStyle::posix, PathStyle::windows}) {
    // Nine units less four leave five. The path has no backslash, so both styles split it at the
    // same slash.
    EXPECT_EQ(baseName(u"/m/kurv\u00e9.x3d", style), u"kurv\u00e9");
    // Two letters and a surrogate pair make four units, so nothing is left.
    EXPECT_EQ(baseName(u"/m/ab\U0001F600", style), u"");
    // Seven units less four leave "abc". Counting whole characters would give six less four, "ab",
    // so this row tells the two ways of counting apart.
    EXPECT_EQ(baseName(u"/m/abc\U0001F600de", style), u"abc");
  }
}

}  // namespace
}  // namespace ostrafel
