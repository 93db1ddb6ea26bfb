/*
 * Checks whole include files as writeInclude puts them together from the header and the eight
 * sections. Tables are made by hand or, in one case, scanned from the bundled example. The result
 * is compared as bytes with a full expected text, or searched for the pieces that matter. The
 * cases use the defaults, a mixed array and no pool, so the sections are written on the calling
 * thread. They range from no point data through one point, long and awkward base names and a
 * writer that failed to open to 5000 records.
 */
#include "include_writer/include_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "include_writer/declared_names.h"
#include "testing/include_test_support.h"
#include "testing/worked_example.h"
#include "scan/text_ops.h"
#include "scan/transform_scanner.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

// The two point-data records of the bundled curve example.
RecordTable workedExampleTable() {
  return makeTable({makeRecord(u"pointData_001", u"1.000", u"0.500", u"2.000", u"0.100"),
                    makeRecord(u"pointData_002", u"3.250", u"1.000", u"-0.750", u"0.200")});
}

std::string includeFor(const RecordTable& table, const std::u16string& baseName) {
  return bytesWrittenBy([&](TextLineWriter& writer) { writeInclude(writer, table, baseName); });
}

// The whole include file of the curve example.
std::string workedExampleFile() {
  std::string bytes;
  for (const std::string& line : workedExampleLines()) bytes += line + "\r\n";
  return bytes;
}

TEST(WriteInclude, WorkedExampleComesOutByteForByte) {
  const std::string expected = workedExampleFile();
  // These two lines check the expected text itself, so a changed worked example can be told apart
  // from a changed writer. Only line feeds are counted, so the extra CR characters in the header
  // add no lines.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 81);
  ASSERT_EQ(expected.size(), 1853u);
  EXPECT_EQ(includeFor(workedExampleTable(), u"curve"), expected);
}

// The bundled examples/curve.x3d, scanned, gives the same file.
TEST(WriteInclude, BundledCurveExampleGivesTheWorkedExample) {
  const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
  // Without the variable the example cannot be located, so the case is skipped instead of failing.
  if (source == nullptr) GTEST_SKIP() << "OSTRAFEL_SOURCE_DIR is not set";
  // Binary mode hands the scanner the file's own line ends, which a text-mode stream on Windows
  // would translate.
  std::ifstream in(std::string(source) + "/examples/curve.x3d", std::ios::binary);
  ASSERT_TRUE(in) << "examples/curve.x3d is missing";
  MemoryFileSystem fileSystem;
  fileSystem.files[u"curve.x3d"] =
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  TextLineReader reader = TextLineReader::openForReading(fileSystem, u"curve.x3d");
  RecordTable table;
  ScanFacts factsToo;
  scan(reader, table, factsToo);
  EXPECT_EQ(includeFor(table, u"curve"), workedExampleFile());
}

const std::string kCurveHeader = headerBytes("curve");

TEST(WriteInclude, WithoutPointDataTheFileIsTheHeaderAlone) {
  ASSERT_EQ(std::string(kCurveHeader).size(), 174u);
  EXPECT_EQ(includeFor(RecordTable(), u"curve"), kCurveHeader);
  // None of these names starts with pointData, two of them by case alone. writeInclude then
  // returns right after the header, so the spheres and cones, which would list every record, are
  // left out as well.
  const RecordTable others = makeTable({makeRecord(u"Camera", u"1", u"2", u"3", u"1"),
                                        makeRecord(u"pointdata_7", u"1", u"2", u"3", u"1"),
                                        makeRecord(u"PointData_7", u"1", u"2", u"3", u"1")});
  EXPECT_EQ(includeFor(others, u"curve"), kCurveHeader);
}

TEST(WriteInclude, HeaderNamesTheBaseNameAsX3dWhateverItsForm) {
  const std::string bytes = includeFor(RecordTable(), u"Scene");
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "//   pointData from Scene.x3d");
  EXPECT_EQ(bytes.substr(bytes.find("\r\n")), std::string(kCurveHeader).substr(29));
}

// One point-data record: every section still closes, the point written as
// often as its section needs it.
TEST(WriteInclude, OneRecordGivesEverySectionOnce) {
  // The name is the bare prefix, with nothing after it, and still counts as point data. The
  // position is written once each in the array, the lathe and the spheres, twice in each prism and
  // three times in each sweep. The cones find no pair and leave an empty union.
  const RecordTable table = makeTable({makeRecord(u"pointData", u"2.0", u"1.5", u"0.25", u"0.3")});
  const std::string expected = kCurveHeader + crlfLines({
      "//--- pointArray ",
      "#declare pointDataCount = 1 ;",
      "#declare pointArray = array mixed [pointDataCount][2] ;",
      "#declare pointArray[0][0] = <2.0, 1.5, 0.25>  ;",
      "#declare pointArray[0][1] = 0.3 ;",
      "\r",
      "//--- prism Z",
      "#declare curve_prism_z =",
      "prism {",
      "    linear_spline",
      "    0, 1, 2,",
      "    <2.0,0.25>",
      "    <2.0,0.25>",
      "}",
      "\r",
      "//--- prism Y",
      "#declare curve_prism_y =",
      "prism {",
      "    linear_spline",
      "    0, 1, 2,",
      "    <2.0,1.5>",
      "    <2.0,1.5>",
      "}",
      "",
      "//--- lathe",
      "#declare curve_lathe =",
      "lathe{ ",
      "      cubic_spline",
      "      1,",
      "      <2.0,1.5>",
      "      }",
      "",
      "//--- cubic spline sweep",
      "#declare sf=1;",
      "#declare curve_sweep_cubic =",
      "sphere_sweep {",
      "     cubic_spline",
      "     3,",
      "     <2.0, 1.5, 0.25> , 0.3*sf, ",
      "     <2.0, 1.5, 0.25> , 0.3*sf, ",
      "     <2.0, 1.5, 0.25> , 0.3*sf",
      "     tolerance 0.000001",
      "     }",
      "",
      "//--- linear spline sweep",
      "#declare sf=1;",
      "#declare curve_sweep_linear =",
      "sphere_sweep {",
      "     linear_spline",
      "     3,",
      "     <2.0, 1.5, 0.25> , 0.3*sf, ",
      "     <2.0, 1.5, 0.25> , 0.3*sf, ",
      "     <2.0, 1.5, 0.25> , 0.3*sf",
      "     tolerance 0.000001",
      "     }",
      "",
      "//--- plotted spheres",
      "#declare curve_spheres =",
      "union {",
      "     sphere{<0,0,0>, 0.3 translate <2.0, 1.5, 0.25>  }",
      "     }",
      "",
      "//--- plotted cones",
      "#declare curve_cones =",
      "union {",
      "     }",
  });
  EXPECT_EQ(includeFor(table, u"curve"), expected);
}

// Every declared name carries the identifier prefix; the header keeps the
// base name itself.
TEST(WriteInclude, DeclaresNamesWithTheIdentifierPrefix) {
  // The leading 2 calls for a _ in front, and the space and the dot each become one.
  const std::string bytes = includeFor(workedExampleTable(), u"2023 arm.left");
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "//   pointData from 2023 arm.left.x3d");
  for (const char* suffix : {"_prism_z =", "_prism_y =", "_lathe =", "_sweep_cubic =",
                             "_sweep_linear =", "_spheres =", "_cones ="}) {
    EXPECT_NE(bytes.find(std::string("\r\n#declare _2023_arm_left") + suffix + "\r\n"),
              std::string::npos)
        << suffix;
  }
  // A POV-Ray identifier cannot start with a digit, so the raw base name must not follow a
  // #declare.
  EXPECT_EQ(bytes.find("#declare 2023"), std::string::npos);
}

// A base name of 250 characters: each declared name is cut to POV-Ray's
// 255 characters at most, the longest exactly; the header keeps the name.
TEST(WriteInclude, DeclaresNamesThatFitPovRayForALongBaseName) {
  std::u16string baseName;
  for (int i = 0; baseName.size() < 250; ++i) baseName += u"long name " + decimalText(i) + u".";
  // Fixes the length at 250, whatever length the last piece brought it to. That is 8 more than the
  // 242 a prefix may have, so the cut is sure to happen.
  baseName.resize(250);
  const std::string bytes = includeFor(workedExampleTable(), baseName);
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")),
            "//   pointData from " + std::string(baseName.begin(), baseName.end()) + ".x3d");
  const std::u16string prefix = identifierPrefix(baseName);
  ASSERT_EQ(prefix.size(), 242u);
  std::size_t longest = 0, names = 0;
  for (std::size_t at = bytes.find("\r\n#declare "); at != std::string::npos;
       at = bytes.find("\r\n#declare ", at + 1)) {
    // Skips the CR LF and the nine characters of "#declare ", 2 + 9 = 11.
    const std::size_t start = at + 11;
    const std::size_t end = bytes.find_first_of(" =", start);
    const std::string name = bytes.substr(start, end - start);
    // These names are fixed and carry no prefix, so they would fail the comparison below and upset
    // the count.
    if (name == "pointDataCount" || name == "pointArray" || name.starts_with("pointArray[") ||
        name == "sf") {
      continue;
    }
    ++names;
    EXPECT_EQ(name.substr(0, 242), std::string(prefix.begin(), prefix.end()));
    EXPECT_LE(name.size(), 255u) << name;
    longest = std::max(longest, name.size());
  }
  // Two prisms, the lathe, two sweeps, the spheres and the cones make 7 names. The longest ends in
  // _sweep_linear: 242 + 13 = 255.
  EXPECT_EQ(names, 7u);
  EXPECT_EQ(longest, 255u);
  EXPECT_NE(bytes.find("\r\n#declare " + std::string(prefix.begin(), prefix.end()) + "_sweep_linear =\r\n"),
            std::string::npos);
}

TEST(WriteInclude, AWriterThatIsNotOpenWritesNothing) {
  MemoryFileSystem fileSystem;
  fileSystem.failCreate = true;
  TextLineWriter writer = TextLineWriter::createForWriting(fileSystem, u"out.inc");
  ASSERT_FALSE(writer.isOpen());
  // writeInclude does not look at the writer's state, so it calls every section here too. The
  // writer has to put up with lines it cannot write, and the failure shows only in close().
  writeInclude(writer, workedExampleTable(), u"curve");
  EXPECT_FALSE(writer.close());
  EXPECT_TRUE(fileSystem.files.empty());
}

// At the table's full size every section still lists each point: the
// sweeps two spheres more than there are records, the cones one fewer.
TEST(WriteInclude, FiveThousandRecords) {
  RecordTable table;
  for (int i = 1; i <= 5000; ++i) {
    const std::u16string n = decimalText(i);
    // x rises by 1 from record to record, so no two neighbours share a place and none of the 4999
    // cones is dropped.
    table.addRecord(makeRecord(u"pointData_" + n, n, u"0", u"1", u"0.1"));
  }
  const std::string bytes = includeFor(table, u"big");
  // The search moves on by one character after each hit, so matches that overlap would each be
  // counted.
  auto count = [&](const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = bytes.find(piece); at != std::string::npos; at = bytes.find(piece, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\r\n     cone{"), 4999u);
  // Two sweeps of 5000 + 2 spheres each; the lines "#declare sf=1;" have no * and are not counted.
  EXPECT_EQ(count("*sf"), 2u * 5002u);
  EXPECT_EQ(count("     sphere{"), 5000u);
  // Both prisms give 5001, the 5000 points and the closing one.
  EXPECT_EQ(count("\r\n    0, 1, 5001,\r\n"), 2u);
  // The indent tells the counts apart: six spaces before the lathe's, five before those of the
  // sweeps.
  EXPECT_EQ(count("\r\n      5000,\r\n"), 1u);
  EXPECT_EQ(count("\r\n     5002,\r\n"), 2u);
  // Indices start at 0, so the last of 5000 points has index 4999.
  EXPECT_EQ(count("#declare pointArray[4999][1] = 0.1 ;\r\n"), 1u);
}

}  // namespace
}  // namespace ostrafel
