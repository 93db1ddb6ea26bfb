#include "xml/transform_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scan/transform_scanner.h"
#include "testing/layout_rewrites.h"
#include "testing/doubles/memory_file_system.h"
#include "testing/test_files.h"

namespace ostrafel {
namespace {

// A table's records as text, one line each: name, x, y, z and radius.
std::string recordsOf(const RecordTable& table) {
  std::string text;
  // Record numbers start at 1. The brackets make blanks and empty texts visible: [3] and [3 ]
  // differ, and a missing radius shows as [].
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const TransformRecord record = table.recordAt(n);
    for (int t = 0; t < TransformRecord::kTextCount; ++t) {
      text += "[" + std::string(record.bytes(static_cast<TransformRecord::Text>(t))) + "]";
    }
    text += "\n";
  }
  return text;
}

struct Reading {
  RecordTable table;
  ScanFacts facts;
  XmlFaults faults;
};

// The last piece may be shorter than the others, since substr stops at the end of the text. A
// piece of 0 would never advance.
Reading readXml(const std::string& bytes, std::size_t piece = 4096) {
  Reading reading;
  TransformReading xml(reading.table, reading.facts);
  for (std::size_t at = 0; at < bytes.size(); at += piece) xml.feed(std::string_view(bytes).substr(at, piece));
  xml.finish();
  // Copied, because faults() refers into xml, which ends with this function.
  reading.faults = xml.faults();
  return reading;
}

// The counterpart of readXml for comparisons. The bytes go through a file in memory because the
// line scan takes a TextLineReader; faults is left empty.
Reading scanLines(const std::string& bytes) {
  Reading reading;
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  scan(reader, reading.table, reading.facts);
  return reading;
}

std::string faultsOf(const XmlFaults& faults) {
  std::string text;
  for (const XmlFaultAt& f : faults.first) text += std::to_string(f.line) + ": " + std::string(faultText(f.fault)) + "\n";
  return text;
}

// In the expected texts x has its sign changed, even as -0 for a default of 0, and decimals are
// cut, not rounded: -1.234567 gives 1.234 and 2.345678 gives 2.345. A blank stays after a short
// value that another number follows, as in [-0.5 ], while the last one, [3], has none.
TEST(TransformReadingTest, RecordsAsTheLineScanCutsThem) {
  struct Case {
    const char* what;
    std::string x3d;
    std::string records;
  };
  const Case cases[] = {
      {"a DEF with its tail and attributes in any order, on one line",
       "<X3D><Scene><Transform scale='0.100000 0.2 0.3' DEF='pointData_001_TRANSFORM' "
       "translation='-1.234567 2.345678 0.000000'/></Scene></X3D>",
       "[pointData_001][1.234][2.345][0.000][0.100]\n"},
      {"a DEF without the tail, X3D's defaults for missing values",
       "<Transform DEF=\"pointData_2\"></Transform>", "[pointData_2][-0 ][0 ][0][1 ]\n"},
      {"values as written, cut and their sign changed as the line scan does (a scale of one number\n"
       " gives no radius there too)",
       "<Transform DEF='a' translation='0.5 1.25 3' scale='2'/><Transform DEF='b' translation=' 1e-5\t2.0e+3,"
       "  -3.14159 9' scale='.63095 1 1'/>",
       "[a][-0.5 ][1.25 ][3][]\n[b][-1e-5 ][2.0e+3][-3.141][.630]\n"},
      {"mesh Transforms and Transforms without DEF give no record",
       "<Transform DEF='Cube_ifs_TRANSFORM' translation='1 2 3'/><Transform translation='1 2 3'>"
       "<Transform DEF='in' translation='4.0 5.0 6.0'/></Transform>",
       "[in][-4.0 ][5.0 ][6.0][1 ]\n"},
      {"references in names and values",
       "<Transform DEF='pointData&#95;1' translation='&#x31;.0&#x20;2.0 3.0'/>", "[pointData_1][-1.0 ][2.0 ][3.0][1 ]\n"},
      {"lower-case elements and attributes are other names", "<transform DEF='a'/><Transform def='b'/>", ""},
  };
  for (const Case& c : cases) {
    // Pieces of 1 byte split the text at every place a split can fall, also inside names,
    // references and values. With 4096 each of these texts arrives whole.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
      const Reading reading = readXml(c.x3d, piece);
      EXPECT_EQ(recordsOf(reading.table), c.records) << c.what << ", in pieces of " << piece;
      EXPECT_EQ(reading.faults.count, 0) << c.what << "\n" << faultsOf(reading.faults);
    }
  }
}

// The value rule that both readings share: the texts of x, y, z (its sign
// changed) and the radius, from an attribute value of a Transform in
// Blender's layout, as the line scan cuts it from its line and as the XML
// reading cuts it from its numbers. Where the two differ, the line is not
// one that Blender's exporter writes.
TEST(TransformReadingTest, ValueTextsOfBothReadings) {
  struct Case {
    const char* value;
    const char* line;  // [x][y][z][radius] of the line scan
    const char* xml;   // and of the reading as XML
  };
  const Case cases[] = {
      {"1 2 3", "[-1 ][2 ][3][1 ]", "[-1 ][2 ][3][1 ]"},
      {"0.123456 -1.5 7", "[-0.123][-1.5 ][7][0.123]", "[-0.123][-1.5 ][7][0.123]"},
      {"-0 +1 -2", "[0 ][+1 ][-2][-0 ]", "[0 ][+1 ][-2][-0 ]"},
      // Exponents after the decimals stay, with at most three of them.
      {"1.5e3 2.25E-2 -3.14159e+10", "[-1.5e3][2.25E-2][-3.141e+10][1.5e3]",
       "[-1.5e3][2.25E-2][-3.141e+10][1.5e3]"},
      {"1e5 2.0e 3.12345e-x", "[-1e5 ][2.0e ][3.123][1e5 ]", "[-1e5 ][2.0e ][3.123][1e5 ]"},
      // Characters that no number holds are dropped.
      {"12abc 3x4 -y7", "[-12 ][34 ][-7][12 ]", "[-12 ][34 ][-7][12 ]"},
      // Commas separate numbers in X3D, not in the line.
      {"1,2,3", "[-][][123][]", "[-1 ][2 ][3][1 ]"},
      {"1, 2, 3", "[-1 ][2 ][3][1 ]", "[-1 ][2 ][3][1 ]"},
      {",,1,,2", "[-][][12][]", "[-1 ][][2][1 ]"},
      // So do runs of spaces, and a tab, which the XML reading reads as a space.
      {"1  2  3", "[-1 ][ ][2  3][1 ]", "[-1 ][2 ][3][1 ]"},
      {" 1 2 3", "[- ][1 ][2 3][ ]", "[-1 ][2 ][3][1 ]"},
      {"1\t2 3", "[-12 ][][3][12 ]", "[-1 ][2 ][3][1 ]"},
      // Fewer than three numbers: the last is the third text, as in the line.
      {"5 6", "[-5 ][][6][5 ]", "[-5 ][][6][5 ]"},
      {"1.23456789", "[-][][1.234][]", "[-][][1.234][]"},
      {"", "[-][][][]", "[-][][][]"},
      // More than three: the line keeps the rest in the third.
      {"1 2 3 4", "[-1 ][2 ][3 4][1 ]", "[-1 ][2 ][3][1 ]"},
  };
  for (const Case& c : cases) {
    const std::string x3d = std::string("<X3D>\n<Scene>\n<Transform DEF=\"pointData_1_TRANSFORM\"\n") +
                            "           translation=\"" + c.value + "\"\n           scale=\"" + c.value +
                            "\"\n           rotation=\"0 0 1 0\"\n           >\n</Transform>\n</Scene>\n</X3D>\n";
    EXPECT_EQ(recordsOf(scanLines(x3d).table), std::string("[pointData_1]") + c.line + "\n") << c.value;
    const Reading xml = readXml(x3d);
    EXPECT_EQ(recordsOf(xml.table), std::string("[pointData_1]") + c.xml + "\n") << c.value;
    EXPECT_EQ(xml.faults.count, 0) << c.value;
  }
}

TEST(TransformReadingTest, WorldPositionsComposeTheParents) {
  const std::string x3d =
      "<X3D><Transform translation='1 0 0' rotation='0 0 1 1.5707963267948966' scale='2 2 2'>\n"
      "<Transform DEF='pointData_1_TRANSFORM' translation='1.0 0 0' scale='0.25 0.25 0.25'>"
      "<Transform DEF='pointData_1_ifs_TRANSFORM' scale='9 9 9'/></Transform>\n"
      "<Transform DEF='pointData_2' translation='0 0 1' rotation='0 1 0 1' scale='0.5 3 3'/>\n"
      "</Transform><Transform DEF='pointData_3' center='1 0 0' rotation='0 0 1 3.141592653589793'/></X3D>";
  RecordTable table;
  ScanFacts facts;
  TransformReading reading(table, facts, Positions::world);
  reading.feed(x3d);
  reading.finish();
  EXPECT_EQ(recordsOf(table),
            "[pointData_1][-1.000][2.000][0.000][0.500]\n"
            "[pointData_2][-1.000][0.000][2.000][1.000]\n"
            "[pointData_3][-2.000][-0.000][0.000][1.000]\n");  // sin(pi) a hair below 0
  EXPECT_EQ(reading.faults().count, 0);
}

Reading readWorld(const std::string& x3d) {
  Reading reading;
  TransformReading xml(reading.table, reading.facts, Positions::world);
  xml.feed(x3d);
  xml.finish();
  reading.faults = xml.faults();
  return reading;
}

// A Transform's own translation or scale that is not three finite numbers
// stays as the reading without world positions writes it, so that it gets
// the same warning.
TEST(TransformReadingTest, WorldPositionsKeepTheirOwnValuesThatAreNotNumbersAsWritten) {
  for (const char* value : {"nan nan nan", "inf 0 0", "1e400 0 0", "", "1 2", "0 -inf x"}) {
    for (const char* field : {"translation", "scale"}) {
      const std::string x3d = std::string("<X3D><Transform translation='5 0 0'><Transform DEF='pointData_1' ") +
                              field + "='" + value + "'/></Transform></X3D>";
      const Reading asWritten = readXml(x3d);
      const Reading world = readWorld(x3d);
      ASSERT_EQ(world.table.recordCount(), 1);
      const TransformRecord written = asWritten.table.recordAt(1);
      const TransformRecord inWorld = world.table.recordAt(1);
      const bool translation = std::string_view(field) == "translation";
      for (int t = TransformRecord::kX; t < TransformRecord::kTextCount; ++t) {
        const auto text = static_cast<TransformRecord::Text>(t);
        if ((t == TransformRecord::kRadius) != translation) {
          EXPECT_EQ(inWorld.bytes(text), written.bytes(text)) << field << "='" << value << "', text " << t;
        }
      }
      EXPECT_EQ(world.faults.notFiniteCount, 0) << field << "='" << value << "'";
    }
  }
}

// What depends on a value that is not numbers, or a number past the
// largest, is no number: the record holds none there, and the reading names
// its line.
TEST(TransformReadingTest, WorldNumbersThatAreNotFiniteAreWrittenAsNone) {
  struct Case {
    const char* what;
    std::string around;  // the attributes of the Transform around the point
    std::string records;
  };
  // (The text rules keep a value's space: an empty x is "- ".)
  const std::string none = "[pointData_1][- ][ ][]";
  char large[320];
  std::snprintf(large, sizeof large, "%.3f", 1e100 * 1e100);
  const Case cases[] = {
      {"a translation around that is not numbers", "translation='nan 0 0'", none + "[1.000]\n"},
      {"a rotation of three numbers", "rotation='0 0 1'", none + "[ ]\n"},
      {"a scale that is not numbers", "scale='1 x 1'", none + "[ ]\n"},
      {"a center past the largest number", "center='1e400 0 0'", none + "[1.000]\n"},
      {"a scale orientation of infinity", "scaleOrientation='0 0 1 inf'", none + "[ ]\n"},
      {"scales whose product is past the largest number", "scale='1e300 1 1'><Transform scale='1e300 1 1'",
       "[pointData_1][- ][2.000][0.000][ ]\n"},
      {"a large product is written whole", "scale='1e100 1 1'><Transform scale='1e100 1 1'",
       "[pointData_1][-" + std::string(large) + "][2.000][0.000][" + large + "]\n"},
      {"a center with a scale that is not numbers moves the point",
       "center='1 0 0' scale='x'", "[pointData_1][- ][ ][][ ]\n"},
  };
  for (const Case& c : cases) {
    const bool nested = c.around.find("><") != std::string::npos;
    const std::string x3d = "<X3D><Transform " + c.around + ">\n<Transform DEF='pointData_1' translation='1 2 0'/>" +
                            (nested ? "</Transform>" : "") + "</Transform></X3D>";
    const Reading world = readWorld(x3d);
    EXPECT_EQ(recordsOf(world.table), c.records) << c.what;
    const bool finite = c.records.find("[ ]") == std::string::npos;
    EXPECT_EQ(world.faults.notFiniteCount, finite ? 0 : 1) << c.what;
    if (!finite) {
      EXPECT_EQ(world.faults.notFiniteLines, std::vector<std::int64_t>{2}) << c.what;
      EXPECT_EQ(xmlFaultWarnings(world.faults).back(),
                u"the world position or radius of the Transform of line 2 is not a finite number: its "
                u"translation, rotation, scale, center or scaleOrientation, or that of a Transform around, is "
                u"not numbers, or the numbers multiply past the largest one; the include holds no number there "
                u"(--world)")
          << c.what;
    }
  }
}

// With world positions a record inside any Transform element, named or
// not, a mesh's or an object's, was moved by it: that is what the note of
// world positions stands on. As written, records name their parents instead.
TEST(TransformReadingTest, RecordsMovedToWorldAreThoseInsideAnotherTransform) {
  struct Case {
    const char* what;
    std::string x3d;
    std::int64_t moved;
  };
  const Case cases[] = {
      {"no parent", "<X3D><Transform DEF='a'/><Transform DEF='b'></Transform></X3D>", 0},
      {"after a closed Transform", "<Transform DEF='a'><Transform DEF='a_ifs'/></Transform><Transform DEF='b'/>", 0},
      {"inside a record", "<Transform DEF='a'><Transform DEF='b'/><Transform DEF='c'/></Transform>", 2},
      {"inside a Transform without DEF", "<Transform><Transform DEF='a'/></Transform><Transform DEF='b'/>", 1},
      {"inside a mesh transform", "<Transform DEF='a_ifs_TRANSFORM'><Transform DEF='b'/></Transform>", 1},
      {"two deep", "<Transform DEF='a'><Transform DEF='b'><Transform DEF='c'/></Transform></Transform>", 2},
  };
  for (const Case& c : cases) {
    for (const Positions positions : {Positions::asWritten, Positions::world}) {
      RecordTable table;
      ScanFacts facts;
      TransformReading reading(table, facts, positions);
      reading.feed(c.x3d);
      reading.finish();
      const bool world = positions == Positions::world;
      EXPECT_EQ(facts.recordsMovedToWorld, world ? c.moved : 0) << c.what << (world ? ", world" : "");
      EXPECT_EQ(xmlReadingNotes(facts, positions).size(), world && c.moved == 0 ? 0u : 1u) << c.what;
    }
  }
}

// How the file was read is a note; what the reading left out, a warning.
TEST(TransformReadingTest, NotesTellTheReadingAndWarningsItsFaults) {
  ScanFacts facts;
  const std::vector<std::u16string> asXml = xmlReadingNotes(facts, Positions::asWritten);
  ASSERT_EQ(asXml.size(), 1u);
  EXPECT_NE(asXml[0].find(u"so the file was read as XML"), std::u16string::npos);
  EXPECT_TRUE(xmlReadingNotes(facts, Positions::world).empty());
  facts.recordsMovedToWorld = 1;
  const std::vector<std::u16string> world = xmlReadingNotes(facts, Positions::world);
  ASSERT_EQ(world.size(), 1u);
  EXPECT_TRUE(world[0].starts_with(u"the positions and radii are those in the world"));

  EXPECT_TRUE(xmlFaultWarnings(XmlFaults()).empty());
  std::string x3d = "<X3D>";
  for (int i = 0; i < 10; ++i) x3d += "\n<Transform scale='1' scale='2'/>";
  const std::vector<std::u16string> warnings = xmlFaultWarnings(readXml(x3d).faults);
  ASSERT_EQ(warnings.size(), XmlFaults::kKept + 1);
  EXPECT_EQ(warnings[0], u"line 2 is not well-formed XML: an attribute name appears twice in one tag; what the "
                         u"line holds of the Transform there is left out");
  EXPECT_EQ(warnings.back(), u"3 more lines are not well-formed XML");
}

TEST(TransformReadingTest, FactsOfTheTransforms) {
  const Reading reading = readXml(
      "<X3D>\n<Transform DEF='pointData_1_TRANSFORM'>\n<Transform DEF='pointData_1_ifs_TRANSFORM'>\n"
      "<Transform DEF='pointData_2'/></Transform>\n</Transform>\n<Transform DEF='c'/>\n</X3D>");
  EXPECT_EQ(reading.facts.lines, 7);
  EXPECT_EQ(reading.facts.transformLines, 4);
  EXPECT_EQ(reading.facts.meshTransformLines, 1);
  EXPECT_EQ(reading.facts.meshPointDataLines, 1);
  ASSERT_EQ(reading.facts.records.size(), 3u);
  EXPECT_EQ(reading.facts.records[0].line, 2);
  EXPECT_EQ(reading.facts.records[0].parentLine, 0);
  EXPECT_EQ(reading.facts.records[1].line, 4);
  EXPECT_EQ(reading.facts.records[1].parentLine, 2);  // a mesh Transform is no parent
  EXPECT_EQ(reading.facts.records[1].parentRecord, 1);
  EXPECT_EQ(reading.facts.records[2].line, 6);
  EXPECT_EQ(reading.facts.records[2].parentLine, 0);
  EXPECT_EQ(reading.table.pointDataCount(), 2);
  // A parent on the record's own line is its parent all the same.
  const Reading oneLine = readXml("<X3D><Transform DEF='a'><Transform DEF='b'/></Transform></X3D>");
  ASSERT_EQ(oneLine.facts.records.size(), 2u);
  EXPECT_EQ(oneLine.facts.records[1].parentLine, 1);
  EXPECT_EQ(oneLine.facts.records[1].parentRecord, 1);
  // A parent that is no record, on the line of one.
  const Reading noRecord = readXml("<X3D><Transform DEF='a'/><Transform><Transform DEF='b'/></Transform></X3D>");
  ASSERT_EQ(noRecord.facts.records.size(), 2u);
  EXPECT_EQ(noRecord.facts.records[1].parentLine, 1);
  EXPECT_EQ(noRecord.facts.records[1].parentRecord, 0);
}

// The facts that the hints about an include without points are judged
// from come the same from both readings of a file in Blender's layout, and
// from the line scan in parts.
TEST(TransformReadingTest, BothReadingsFillTheFactsOfTheHints) {
  using Generator = ScanFacts::Generator;
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D version=\"3.0\">\n<head>\n";
  const std::string record = "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"1 2 3\"\n"
                             " scale=\"1 1 1\"\n rotation=\"0 0 1 0\"\n >\n</Transform>\n";
  std::string scene = "</head>\n<Scene>\n";
  for (int i = 0; i < 30; ++i) scene += record;
  struct Case {
    const char* what;
    std::string x3d;
    std::int64_t transforms;
    bool cutShort;
    Generator generator;
  };
  const Case cases[] = {
      {"Blender's", head + "<meta name=\"generator\" content=\"Blender 3.4.1\"/>\n" + scene + "</Scene>\n</X3D>\n",
       30, false, Generator::blender},
      {"another generator, CR LF", head + "<meta name='generator' content='Webots'/>\r\n" + scene + "</Scene>\r\n</X3D>\r\n",
       30, false, Generator::other},
      {"no generator", head + scene + "</Scene>\n</X3D>", 30, false, Generator::unnamed},
      {"cut short", head + scene, 30, true, Generator::unnamed},
      {"no Transform", head + "</head>\n</X3D>\n", 0, false, Generator::unnamed},
      {"a root closed where it opens", "<X3D/>\n", 0, false, Generator::unnamed},
      {"no root", "\n", 0, false, Generator::unnamed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, Reading>> readings;
    readings.emplace_back("as XML", readXml(c.x3d, 7));
    readings.emplace_back("by lines", scanLines(c.x3d));
    for (unsigned threads : {0u, 3u}) {
      MemoryFileSystem fs;
      fs.files[u"in.x3d"] = c.x3d;
      TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
      ScanParts parts;
      parts.partBytes = 100;
      parts.threads = threads;
      Reading reading;
      scanInParts(reader, reading.table, reading.facts, parts);
      readings.emplace_back("in parts on " + std::to_string(threads) + " threads", std::move(reading));
    }
    for (const auto& [how, reading] : readings) {
      EXPECT_EQ(reading.facts.transformElements, c.transforms) << how;
      EXPECT_EQ(reading.facts.rootUnclosed, c.cutShort) << how;
      EXPECT_EQ(reading.facts.generator, c.generator) << how;
      // The line scan takes Blender's layout as it is written; the XML
      // reading counts the element left open.
      EXPECT_EQ(reading.facts.malformed, how == "as XML" && c.cutShort ? 1 : 0) << how;
    }
  }
}

TEST(TransformReadingTest, FaultsNameTheirLineAndSpareTheOtherTransforms) {
  // The value that lacks its closing quote runs on into the next line: the
  // Transform there is inside the value and is left out too.
  std::string x3d = "<X3D>\n<Transform DEF='pointData_1' translation='1.0 2.0 3.0' translation='4 5 6'/>\n"
                    "<Transform DEF='pointData_2' translation='1.0 2.0 3.0/>\n"
                    "<Transform DEF='pointData_3' translation='7.0 8.0 9.0'/>\n"
                    "<Transform DEF='pointData_4' translation='1.0 2.0 3.0'/>\n</X3D>";
  for (int i = 0; i < 20; ++i) x3d += "\n<Transform scale='1' scale='2'/>";
  const Reading reading = readXml(x3d);
  EXPECT_EQ(recordsOf(reading.table), "[pointData_4][-1.0 ][2.0 ][3.0][1 ]\n");
  EXPECT_EQ(reading.faults.count, 22);
  ASSERT_EQ(reading.faults.first.size(), XmlFaults::kKept);
  EXPECT_EQ(faultsOf(reading.faults).substr(0, 121),
            "2: an attribute name appears twice in one tag\n"
            "4: an attribute value holds \"<\" (a closing quote may be missing)\n"
            "7: an attr");
}

// What the XML stands for, whatever the markup around it: a Transform
// written inside an attribute value is no Transform, a reference of any
// length that may stand for nothing spares its element, and attributes that
// no record uses, however many, are passed over.
TEST(TransformReadingTest, OnlyTheTransformElementsOfTheDocumentAreRecords) {
  struct Case {
    const char* what;
    std::string x3d;
    std::string records;
    std::int64_t faults;
  };
  std::string manyAttributes = "<Transform DEF='pointData_1'";
  for (int i = 0; i < 100000; ++i) manyAttributes += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  manyAttributes += " translation='1 2 3'/>";
  const Case cases[] = {
      {"a Transform inside an attribute value",
       "<X3D><Shape><IndexedFaceSet DEF='<Transform DEF=\"pointData_9\" translation=\"9 9 9\"/>'/></Shape>"
       "<Transform DEF='pointData_1' translation='1 2 3'/></X3D>",
       "[pointData_1][-1 ][2 ][3][1 ]\n", 1},
      {"a Transform inside a Transform's value",
       "<X3D><Transform DEF='pointData_1' translation='1 2 3' scale='<Transform DEF=\"pointData_9\"/>'/>"
       "<Transform DEF='pointData_2' translation='4 5 6'/></X3D>",
       "[pointData_2][-4 ][5 ][6][1 ]\n", 1},
      {"a reference of 40 characters to an entity that an external DTD may declare",
       "<!DOCTYPE X3D PUBLIC 'ISO//Web3D//DTD X3D 3.0//EN' 'x3d-3.0.dtd'><X3D><Transform DEF='pointData_1' "
       "translation='1 2 3&" + std::string(40, 'e') + ";'/></X3D>",
       "[pointData_1][-1 ][2 ][3][1 ]\n", 0},
      {"100000 attributes that no record uses", "<X3D>" + manyAttributes + "</X3D>",
       "[pointData_1][-1 ][2 ][3][1 ]\n", 0},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{7}, std::size_t{4096}}) {
      const Reading reading = readXml(c.x3d, piece);
      EXPECT_EQ(recordsOf(reading.table), c.records) << c.what << ", in pieces of " << piece;
      EXPECT_EQ(reading.faults.count, c.faults)
          << c.what << ", in pieces of " << piece << "\n" << faultsOf(reading.faults);
    }
  }
}

// The faults of a reading but those of an input that ends too soon.
std::int64_t faultsBeforeTheEnd(const XmlFaults& faults) {
  std::int64_t count = faults.count;
  for (const XmlFaultAt& fault : faults.first) {
    if (fault.fault == XmlFault::unclosedElement || fault.fault == XmlFault::unterminated) --count;
  }
  return count;
}

// Blender's own exports: the XML reading of each, and of each written again
// in another layout, gives the records that the line scan gives for it,
// with the same places where the lines are the same. An export cut short
// has the faults of its end alone, and the line scan finds its Transforms
// left open.
TEST(TransformReadingTest, BlenderExportsInEveryLayoutGiveTheLineScansRecords) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir() / "testing/blender/exports")) {
    if (entry.path().extension() == ".x3d") files.push_back(entry.path());
  }
  files.push_back(sourceDir() / "examples/vase.x3d");
  files.push_back(sourceDir() / "examples/curve.x3d");
  ASSERT_GE(files.size(), 10u) << "the Blender exports were not found in " << sourceDir();
  for (const auto& path : files) {
    const std::string x3d = fileBytes(path);
    if (x3d.starts_with("\x1f\x8b")) continue;  // compressed: the decoding file system's part
    const Reading lines = scanLines(x3d);
    const Reading xml = readXml(x3d);
    EXPECT_EQ(recordsOf(xml.table), recordsOf(lines.table)) << path;
    const bool cutShort = path.filename() == "cut_short.x3d";
    EXPECT_EQ(lines.facts.unclosedTransforms > 0, cutShort) << path;
    EXPECT_EQ(xml.facts.unclosedTransforms > 0, cutShort) << path;
    EXPECT_EQ(xml.faults.count > 0, cutShort) << path << "\n" << faultsOf(xml.faults);
    EXPECT_EQ(faultsBeforeTheEnd(xml.faults), 0) << path << "\n" << faultsOf(xml.faults);
    ASSERT_EQ(xml.facts.records.size(), lines.facts.records.size()) << path;
    for (std::size_t i = 0; i < xml.facts.records.size(); ++i) {
      EXPECT_EQ(xml.facts.records[i].line, lines.facts.records[i].line) << path << " record " << i;
      EXPECT_EQ(xml.facts.records[i].parentLine, lines.facts.records[i].parentLine) << path << " record " << i;
    }
    EXPECT_EQ(xml.facts.lines, lines.facts.lines) << path;
    // A scene without a Transform (Empties with Hierarchy off) has nothing
    // to write in another layout.
    if (x3d.find("<Transform") == std::string::npos) continue;
    for (const LayoutRewrite& rewrite : layoutRewrites()) {
      const std::string other = rewrite.rewrite(x3d);
      ASSERT_NE(other, x3d) << path << ", " << rewrite.name;
      const Reading read = readXml(other, 1000);
      EXPECT_EQ(recordsOf(read.table), recordsOf(lines.table)) << path << ", " << rewrite.name;
      EXPECT_EQ(read.table.pointDataCount(), lines.table.pointDataCount()) << path << ", " << rewrite.name;
      EXPECT_EQ(faultsBeforeTheEnd(read.faults), 0) << path << ", " << rewrite.name << "\n" << faultsOf(read.faults);
    }
  }
}

// The first half expects the whole text to be read and no error to be returned. The second half
// expects the file to open and the error to come out of readTransforms instead.
TEST(TransformReadingTest, ReadsAFileAndTellsItsReadError) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = "<Transform DEF='pointData_1' translation='1.0 2.0 3.0'/>\n<Transform DEF='b'/>";
  fs.readChunk = 7;
  std::error_code error;
  {
    auto file = fs.openForReading(u"in.x3d", error);
    ASSERT_TRUE(file);
    RecordTable table;
    ScanFacts facts;
    XmlFaults faults;
    EXPECT_FALSE(readTransforms(*file, table, facts, faults));
    EXPECT_EQ(recordsOf(table), "[pointData_1][-1.0 ][2.0 ][3.0][1 ]\n[b][-0 ][0 ][0][1 ]\n");
    EXPECT_EQ(facts.lines, 2);
  }
  // Set after the first file has gone out of scope, so that it bears only on the second reading.
  fs.readLimit = 10;
  auto file = fs.openForReading(u"in.x3d", error);
  ASSERT_TRUE(file);
  RecordTable table;
  ScanFacts facts;
  XmlFaults faults;
  EXPECT_TRUE(readTransforms(*file, table, facts, faults));
}

// The parents whose shear the file does not hold: an uneven scale above a
// Transform turned against its axes, at any depth, each parent once and by
// line; turns that only swap the axes, even scales and unturned children
// shear nothing.
TEST(TransformReadingTest, FindsTheParentsOfAnUnevenScaleAboveATurnedTransform) {
  const auto t = [](const std::string& def, const std::string& scale, const std::string& rotation) {
    return "<Transform DEF='" + def + "' scale='" + scale + "' rotation='" + rotation + "'>";
  };
  const std::string turned = "0 0 1 0.6";
  struct Case {
    const char* what;
    std::string x3d;
    std::int64_t sheared;
    std::vector<std::int64_t> lines;
    std::vector<std::int64_t> records;  // of those lines, 0 for a Transform that is none
  };
  const Case cases[] = {
      {"an uneven parent of a turned child",
       t("Empty", "1 1.3 0.8", "1 0 0 0.3") + "\n" + t("pointData_1", "0.1 0.1 0.1", turned) + "</Transform></Transform>",
       1, {1}, {1}},
      {"an even parent of a turned child",
       t("Empty", "1.5 1.5 1.5", "1 0 0 0.3") + "\n" + t("pointData_1", "0.1 0.1 0.1", turned) + "</Transform></Transform>",
       0, {}, {}},
      {"an uneven parent of an unturned child",
       t("Empty", "1 1.3 0.8", "1 0 0 0.3") + "\n" + t("pointData_1", "0.1 0.2 0.1", "0 0 1 0") + "</Transform></Transform>",
       0, {}, {}},
      {"a quarter turn, which only swaps the axes",
       t("Empty", "1 1.3 0.8", "0 0 1 0") + "\n" + t("pointData_1", "0.1 0.1 0.1", "0 0 1 1.5707963267948966") +
           "</Transform></Transform>",
       0, {}, {}},
      {"a turn about the axis of the odd scale",
       t("Empty", "1 1 0.8", "0 0 1 0") + "\n" + t("pointData_1", "0.1 0.1 0.1", turned) + "</Transform></Transform>",
       0, {}, {}},
      {"a turned grandchild below an unturned child, and a second uneven parent",
       t("Empty", "1 1.3 0.8", "0 0 1 0") + "\n" + t("Child", "1 1 1", "0 0 1 0") + "\n" +
           t("pointData_1", "0.1 0.1 0.1", turned) + "</Transform></Transform></Transform>\n" +
           t("Other", "2 1 1", "0 0 1 0") + "\n" + t("pointData_2", "0.1 0.1 0.1", turned) +
           "</Transform>\n" + t("pointData_3", "0.1 0.1 0.1", turned) + "</Transform></Transform>",
       2, {1, 4}, {1, 4}},
      {"an uneven mesh transform's turned child",
       t("OB_Mesh_ifs", "1 2 1", "0 0 1 0") + "\n" + t("pointData_1", "0.1 0.1 0.1", turned) + "</Transform></Transform>",
       1, {1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reading reading = readXml(c.x3d);
    EXPECT_EQ(reading.facts.shearedParents, c.sheared);
    EXPECT_EQ(reading.facts.shearedParentLines, c.lines);
    EXPECT_EQ(reading.facts.shearedParentRecords, c.records);
    // The reading for the sheared parents alone finds the same, and no record.
    ScanFacts facts;
    TransformReading shearsOnly(facts, TransformReading::ShearedParentsOnly{});
    shearsOnly.feed(c.x3d);
    shearsOnly.finish();
    EXPECT_EQ(facts.shearedParents, c.sheared);
    EXPECT_EQ(facts.shearedParentLines, c.lines);
    EXPECT_EQ(facts.shearedParentRecords, c.records);
    EXPECT_TRUE(facts.records.empty());
  }
}

}  // namespace
}  // namespace ostrafel
