// The conversion's choice of reading: Blender's exports keep their line
// scan and their includes, and the same scenes written in other layouts are
// read as XML into the very same includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/conversion.h"
#include "testing/doubles/memory_file_system.h"
#include "testing/layout_rewrites.h"
#include "testing/reference/warning_texts_for_tests.h"
#include "testing/test_files.h"

namespace ostrafel {
namespace {

// The include's text is copied out beside the result, because the file system that held it is gone
// once convert() returns.
struct Converted {
  Conversion conversion;
  std::string include;
};

// Runs the whole conversion in a file system of its own, so that no include from an earlier call
// can stand in for one that was not written.
Converted convert(const std::string& x3d, Positions positions = Positions::asWritten) {
  MemoryFileSystem fs;
  fs.files[u"scene.x3d"] = x3d;
  Converted converted;
  converted.conversion = convertFile(fs, u"scene.x3d", PointArrayForm::mixed, positions);
  // Indexing gives an empty text where no include was written, so two conversions that wrote
  // nothing would compare as equal; a check of converted() on one side rules that out.
  converted.include = fs.files[u"scene.inc"];
  return converted;
}

// The reading as XML is told by a note, and by no warning.
bool readAsXml(const Conversion& conversion) {
  for (const std::u16string& warning : conversion.warnings) {
    EXPECT_EQ(warning.find(u"read as XML"), std::u16string::npos) << "a warning: " << testing::PrintToString(warning);
  }
  for (const std::u16string& note : conversion.notes) {
    if (note == kReadAsXmlNote) return true;
  }
  return false;
}

// The folder also holds the .world files, which the extension test passes over. The order of the
// exports is whatever the directory gives, so no test may rest on it.
std::vector<std::filesystem::path> blenderScenes() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir() / "testing/blender/exports")) {
    if (entry.path().extension() == ".x3d") files.push_back(entry.path());
  }
  files.push_back(sourceDir() / "examples/vase.x3d");
  files.push_back(sourceDir() / "examples/curve.x3d");
  return files;
}

TEST(LayoutsConversionTest, BlenderScenesInEveryLayoutGiveTheSameInclude) {
  const std::vector<std::filesystem::path> files = blenderScenes();
  // Keeps the loop from passing with little compared: two of the files are the examples, so at
  // least eight exports must be there.
  ASSERT_GE(files.size(), 10u) << "the Blender exports were not found in " << sourceDir();
  for (const auto& path : files) {
    const std::string x3d = fileBytes(path);
    // A failed export's empty file is refused; its tests are the refusal's.
    if (x3d.empty()) continue;
    // The unchanged file's result is the measure for every layout below, so it must have converted
    // before anything is compared with it.
    const Converted blender = convert(x3d);
    ASSERT_TRUE(blender.conversion.converted()) << path;
    EXPECT_FALSE(readAsXml(blender.conversion)) << path << ": Blender's own layout is scanned by lines";
    if (x3d.starts_with("\x1f\x8b")) continue;  // compressed: its text is Blender's
    EXPECT_FALSE(readAsXml(convert(withCrLf(x3d)).conversion)) << path << " with CR LF";
    EXPECT_EQ(convert(withCrLf(x3d)).include, blender.include) << path << " with CR LF";
    for (const LayoutRewrite& rewrite : layoutRewrites()) {
      const Converted converted = convert(rewrite.rewrite(x3d));
      ASSERT_TRUE(converted.conversion.converted()) << path << ", " << rewrite.name;
      // (A scene whose Transform lines all stay Blender's, with no record
      // to take attribute lines, may keep its line scan: it has no points.)
      if (blender.conversion.pointDataCount > 0) {
        EXPECT_TRUE(readAsXml(converted.conversion)) << path << ", " << rewrite.name;
      }
      // The includes must agree to the byte, so a layout may change which reading is used but
      // nothing of what is written.
      EXPECT_EQ(converted.include, blender.include) << path << ", " << rewrite.name;
      EXPECT_EQ(converted.conversion.pointDataCount, blender.conversion.pointDataCount) << path;
    }
  }
}

// The note that the file was read as XML comes alone; each fault is a warning.
TEST(LayoutsConversionTest, FaultsAreWarningsThatNameTheLine) {
  const Converted converted = convert(
      "<X3D><Scene>\n<Transform DEF='pointData_1' translation='1.0 2.0 3.0'/>\n"
      "<Transform DEF='pointData_2' translation='4.0 5.0 6.0' translation='7 8 9'/>\n"
      "<Transform DEF='pointData_3' translation='7.0 8.0 9.0'/>\n</Scene>");
  ASSERT_TRUE(converted.conversion.converted());
  EXPECT_EQ(converted.conversion.pointDataCount, 2);
  const std::vector<std::u16string>& warnings = converted.conversion.warnings;
  ASSERT_GE(warnings.size(), 2u);
  EXPECT_EQ(converted.conversion.notes, std::vector<std::u16string>{kReadAsXmlNote});
  EXPECT_EQ(warnings[0], u"line 3 is not well-formed XML: an attribute name appears twice in one tag; what "
                         u"the line holds of the Transform there is left out");
  EXPECT_EQ(warnings[1], u"line 5 is not well-formed XML: the file ends inside an element; what the line "
                         u"holds of the Transform there is left out");
}

// Blender's parented scenes with --world: each point where Blender reports
// it in the world (testing/blender/exports/SCENE.world, in POV-Ray's axes),
// within 0.001; but where the reading finds a parent whose shear the file
// lost, some point lies farther from it, as the warning says.
TEST(LayoutsConversionTest, WorldPositionsAreThoseBlenderReports) {
  int scenes = 0;
  int compared = 0;
  int shearScenes = 0;
  for (const auto& path : blenderScenes()) {
    std::filesystem::path world = path;
    world.replace_extension(".world");
    if (!std::filesystem::exists(world)) continue;
    std::string x3d = fileBytes(path);
    if (x3d.starts_with("\x1f\x8b")) continue;
    ++scenes;
    RecordTable table;
    ScanFacts facts;
    TransformReading reading(table, facts, Positions::world);
    reading.feed(x3d);
    reading.finish();
    std::map<std::string, TransformRecord> records;
    for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
      const TransformRecord record = table.recordAt(n);
      if (isPointData(record)) records.emplace(std::string(record.bytes(TransformRecord::kDefName)), record);
    }
    // With "Hierarchy" off the exporter names only the mesh transforms: no
    // records, and a warning that says so.
    if (records.empty()) continue;
    ++compared;
    const bool shearLost = facts.shearedParents > 0;
    shearScenes += shearLost ? 1 : 0;
    double farthest = 0;
    std::istringstream lines(fileBytes(world));
    std::string name;
    double x, y, z, radius;
    std::size_t points = 0;
    while (lines >> name >> x >> y >> z >> radius) {
      ++points;
      // Blender's exporter writes the "." of a name as "_".
      for (char& c : name) c = c == '.' ? '_' : c;
      const auto found = records.find(name);
      ASSERT_NE(found, records.end()) << path << ": " << name;
      const auto number = [&](TransformRecord::Text text) {
        return std::stod(std::string(found->second.bytes(text)));
      };
      const double dx = number(TransformRecord::kX) - x, dy = number(TransformRecord::kY) - y,
                   dz = number(TransformRecord::kZ) - z;
      farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
      if (shearLost) continue;
      EXPECT_NEAR(number(TransformRecord::kX), x, 0.001) << path << ": " << name;
      EXPECT_NEAR(number(TransformRecord::kY), y, 0.001) << path << ": " << name;
      EXPECT_NEAR(number(TransformRecord::kZ), z, 0.001) << path << ": " << name;
      EXPECT_NEAR(number(TransformRecord::kRadius), radius, 0.001) << path << ": " << name;
    }
    EXPECT_EQ(points, records.size()) << path;
    if (shearLost) {
      EXPECT_GT(farthest, 0.1) << path;
    }
  }
  EXPECT_EQ(shearScenes, 1);
  EXPECT_GE(scenes, 15);
  EXPECT_GE(compared, 13);
}

bool warns(const Conversion& conversion, std::u16string_view words) {
  for (const std::u16string& w : conversion.warnings) {
    if (w.find(words) != std::u16string::npos) return true;
  }
  return false;
}

// With world positions, a value that is not three numbers gives the warning
// that it gives without them; a world number that is not finite is written
// as none, and said so.
TEST(LayoutsConversionTest, WorldPositionsWarnOfValuesThatAreNotNumbers) {
  const auto scene = [](const std::string& around, const std::string& translation) {
    return "<X3D><Scene><Transform " + around + "><Transform" + (around.empty() ? "" : " " + around) +
           ">\n<Transform DEF='pointData_1' translation='" + translation +
           "'/>\n<Transform DEF='pointData_2' translation='1 0 0'/></Transform></Transform></Scene></X3D>";
  };
  constexpr std::u16string_view kNotNumbers = u"values that are not numbers as POV-Ray reads them, in \"pointData_1\"";
  for (const char* value : {"nan nan nan", "inf 0 0", "1e400 0 0", "", "1 2"}) {
    EXPECT_TRUE(warns(convert(scene("", value)).conversion, kNotNumbers)) << value;
    EXPECT_TRUE(warns(convert(scene("", value), Positions::world).conversion, kNotNumbers)) << value;
  }
  const Converted overflow = convert(scene("scale='1e300 1e300 1e300'", "1 0 0"), Positions::world);
  EXPECT_TRUE(warns(overflow.conversion, kNotNumbers));
  EXPECT_TRUE(warns(overflow.conversion, u"the world positions or radii of the Transforms of lines 2, 3 are not "
                                         u"finite numbers"));
  const std::size_t point = overflow.include.find("pointArray[0][0] =");
  ASSERT_NE(point, std::string::npos);
  const std::string line = overflow.include.substr(point + 18, overflow.include.find('\n', point) - point - 18);
  EXPECT_EQ(line.find_first_of("0123456789"), std::string::npos) << line;
}

TEST(LayoutsConversionTest, WorldPositionsReplaceTheNestedPointsWarning) {
  const std::string x3d = fileBytes(sourceDir() / "testing/blender/exports/parented_empty.x3d");
  const auto mentionsParent = [](const Conversion& conversion) {
    for (const std::u16string& w : conversion.warnings) {
      if (w.find(u"local to that parent") != std::u16string::npos) return true;
    }
    return false;
  };
  const Converted asWritten = convert(x3d);
  EXPECT_TRUE(mentionsParent(asWritten.conversion));
  const Converted world = convert(x3d, Positions::world);
  ASSERT_TRUE(world.conversion.converted());
  EXPECT_FALSE(mentionsParent(world.conversion));
  EXPECT_EQ(world.conversion.notes, std::vector<std::u16string>{kWorldPositionsNote});
  for (const std::u16string& w : world.conversion.warnings) {
    EXPECT_EQ(w.find(u"in the world"), std::u16string::npos) << testing::PrintToString(w);
  }
  EXPECT_NE(world.include, asWritten.include);
  // Without a parent the positions are those written, and no note says otherwise.
  const Converted unparented = convert(fileBytes(sourceDir() / "examples/vase.x3d"), Positions::world);
  EXPECT_TRUE(unparented.conversion.notes.empty());
  EXPECT_TRUE(unparented.conversion.warnings.empty());
}

// Several Transforms on one line: the warnings name the Transform that holds
// a point, that shears or that holds the mesh transforms of point data as
// the one it is, not as the first record of its line.
TEST(LayoutsConversionTest, TransformsOnOneLineAreNamedAsTheOnesTheyAre) {
  const auto warningWith = [](const Conversion& conversion, std::u16string_view start) {
    for (const std::u16string& warning : conversion.warnings) {
      if (warning.starts_with(start)) return warning;
    }
    return std::u16string();
  };
  const Conversion parents = convert(
      "<X3D><Scene><Transform DEF='a'/><Transform DEF='b' scale='1 2 1'>"
      "<Transform DEF='pointData_1' rotation='0 0 1 0.5'/></Transform>"
      "<Transform><Transform DEF='pointData_2'/></Transform></Scene></X3D>").conversion;
  ASSERT_TRUE(parents.converted());
  EXPECT_TRUE(warningWith(parents, u"points inside another Transform: ")
                  .starts_with(u"points inside another Transform: \"pointData_1\" (line 1) in \"b\" (line 1), "
                               u"\"pointData_2\" (line 1) in the Transform of line 1;"))
      << testing::PrintToString(parents.warnings);
  EXPECT_TRUE(warningWith(parents, u"1 parent of an uneven scale")
                  .starts_with(u"1 parent of an uneven scale holding Transforms turned against its axes: "
                               u"\"b\" (line 1);"))
      << testing::PrintToString(parents.warnings);
  const Conversion holder = convert(
      "<X3D><Scene><Transform DEF='a'/><Transform DEF='g'>"
      "<Transform DEF='pointData_1_ifs_TRANSFORM'/></Transform></Scene></X3D>").conversion;
  EXPECT_NE(warningWith(holder, u"no point data").find(u"inside \"g\" (line 1)"), std::u16string::npos)
      << testing::PrintToString(holder.warnings);
}

}  // namespace
}  // namespace ostrafel
