#include "scan/transform_scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scan/text_ops.h"
#include "testing/corpus.h"
#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

std::string narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The table that scanning `bytes` fills.
RecordTable scanBytes(const std::string& bytes, std::size_t readChunk = 4096) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  RecordTable table;
  ScanFacts factsToo;
  scan(reader, table, factsToo);
  EXPECT_TRUE(reader.atEnd());
  return table;
}

// The same scan, written plainly on the decoded lines with readLine and the
// wide-text search: the scanner's byte tests must give exactly this.
RecordTable wideTextScan(TextLineReader& reader) {
  RecordTable table;
  while (!reader.atEnd()) {
    const std::u16string line = reader.readLine();
    const std::int64_t p = findText(line, u"Transform DEF=");
    if (p == 0 || findText(line, u"ifs") != 0) continue;
    const std::u16string slice = midText(line, p, textLength(line) - p);
    const std::int64_t q = findText(slice, u"\"");
    const std::u16string defName = midText(slice, q + 1, textLength(slice) - q - 10);
    const AttributeValues translation = attributeValues(reader.readLine());
    const std::u16string radius = attributeValues(reader.readLine()).first;
    reader.readLine();
    table.addRecord(
        TransformRecord(defName, flipSign(translation.first), translation.second, translation.third, radius));
  }
  return table;
}

RecordTable wideTextScanBytes(const std::string& bytes) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  return wideTextScan(reader);
}

void expectSameTables(const RecordTable& actual, const RecordTable& expected) {
  ASSERT_EQ(actual.recordCount(), expected.recordCount());
  EXPECT_EQ(actual.pointDataCount(), expected.pointDataCount());
  for (std::int64_t n = 1; n <= expected.recordCount(); ++n) {
    const TransformRecord& a = actual.recordAt(n);
    const TransformRecord& e = expected.recordAt(n);
    EXPECT_EQ(a.defName(), e.defName()) << "record " << n;
    EXPECT_EQ(a.xText(), e.xText()) << "record " << n;
    EXPECT_EQ(a.yText(), e.yText()) << "record " << n;
    EXPECT_EQ(a.zText(), e.zText()) << "record " << n;
    EXPECT_EQ(a.positionText(), e.positionText()) << "record " << n;
    EXPECT_EQ(a.radiusText(), e.radiusText()) << "record " << n;
  }
}

struct Expected {
  std::u16string defName, xText, yText, zText, positionText, radiusText;
};

void expectRecord(const TransformRecord& record, const Expected& e) {
  EXPECT_EQ(record.defName(), e.defName) << narrow(e.defName);
  EXPECT_EQ(record.xText(), e.xText) << narrow(e.defName);
  EXPECT_EQ(record.yText(), e.yText) << narrow(e.defName);
  EXPECT_EQ(record.zText(), e.zText) << narrow(e.defName);
  EXPECT_EQ(record.positionText(), e.positionText) << narrow(e.defName);
  EXPECT_EQ(record.radiusText(), e.radiusText) << narrow(e.defName);
}

// Joins lines with `lineEnd` after each.
std::string joinLines(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + lineEnd;
  return bytes;
}

const std::vector<std::string> kExpectedLayout = {
    "<X3D>",
    "    <Transform DEF=\"pointData_001_TRANSFORM\"",
    "      translation=\"-1.234567 2.345678 0.000000\"",
    "      scale=\"0.100000 0.100000 0.100000\"",
    "      rotation=\"0.000000 0.000000 1.000000 0.000000\"",
    "    >",
    "    </Transform>",
    "</X3D>",
};

TEST(Scan, ReadsARecordInTheExpectedLayoutWithEveryLineEnd) {
  for (const std::string& lineEnd :
       {std::string("\n"), std::string("\r\n"), std::string("\r"), std::string(1, '\0')}) {
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{1}, std::size_t{7}}) {
      const RecordTable table = scanBytes(joinLines(kExpectedLayout, lineEnd), chunk);
      ASSERT_EQ(table.recordCount(), 1);
      EXPECT_EQ(table.pointDataCount(), 1);
      expectRecord(table.recordAt(1), {u"pointData_001", u"1.234", u"2.345", u"0.000",
                                       u"<1.234, 2.345, 0.000> ", u"0.100"});
    }
  }
  // Without a line end after the last line too.
  std::string bytes = joinLines(kExpectedLayout, "\r\n");
  bytes.resize(bytes.size() - 2);
  EXPECT_EQ(scanBytes(bytes).recordCount(), 1);
}

// One record after each Transform line, its attribute lines as given.
RecordTable scanRecord(const std::string& transformLine, const std::string& translation,
                       const std::string& scale = "scale=\"1.000000 1.000000 1.000000\"") {
  return scanBytes(joinLines({transformLine, translation, scale, "rotation=\"0 0 1 0\""}, "\n"));
}

TEST(Scan, CutsValuesAsText) {
  struct Case {
    std::string transformLine, translation, scale;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {"<Transform DEF=\"p_TRANSFORM\"", "translation=\"0.500000 -1.000000 2.250000\"",
       "scale=\"1 1 1\"", {u"p", u"-0.500", u"-1.000", u"2.250", u"<-0.500, -1.000, 2.250> ", u"1 "}},
      {"<Transform DEF=\"p_TRANSFORM\"", "translation=\"0.000000 1.000000 1.000000\"",
       "scale=\"2.5 2.5 2.5\"", {u"p", u"-0.000", u"1.000", u"1.000", u"<-0.000, 1.000, 1.000> ", u"2.5 "}},
      {"<Transform DEF=\"p_TRANSFORM\"", "translation=\"0.5 1.25 3\"", "scale=\"-0.010000 1 1\"",
       {u"p", u"-0.5 ", u"1.25 ", u"3", u"<-0.5 , 1.25 , 3> ", u"-0.010"}},
      {"<Transform DEF=\"a_TRANSFORM\"", "translation=\"-10.123456 -20.123456 -30.123456\"",
       "scale=\"0.1 0.1 0.1\"", {u"a", u"10.123", u"-20.123", u"-30.123", u"<10.123, -20.123, -30.123> ", u"0.1 "}},
      // Integer coordinates keep all their digits.
      {"<Transform DEF=\"hill_TRANSFORM\"", "translation=\"-1000 12345 -100\"", "scale=\"13 10 13\"",
       {u"hill", u"1000 ", u"12345 ", u"-100", u"<1000 , 12345 , -100> ", u"13 "}},
      // Exponents stay, and a sign inside a value is not the value's sign.
      {"<Transform DEF=\"e_TRANSFORM\"", "translation=\"1e-5 -4.37114e-08 2.5E+3\"",
       "scale=\"1.5e-05 1.5e-05 1.5e-05\"",
       {u"e", u"-1e-5 ", u"-4.371e-08", u"2.5E+3", u"<-1e-5 , -4.371e-08, 2.5E+3> ", u"1.5e-05"}},
      // A closing "/>" on the attribute line: no double quote survives.
      {"<Transform DEF=\"q_TRANSFORM\"", "translation=\"1 2 3\" />", "scale=\"4 5 6\"/>",
       {u"q", u"-1 ", u"2 ", u"3 ", u"<-1 , 2 , 3 > ", u"4 "}},
  };
  for (const Case& c : cases) {
    const RecordTable table = scanRecord(c.transformLine, c.translation, c.scale);
    ASSERT_EQ(table.recordCount(), 1) << c.translation;
    expectRecord(table.recordAt(1), c.expected);
  }
}

// An X3D file from elsewhere must not be able to put POV-Ray script into
// the include file: only number text comes out of the attribute lines.
TEST(Scan, ValuesCarryNoPovRayDirectives) {
  const RecordTable table = scanRecord(
      "<Transform DEF=\"pointData_1_TRANSFORM\"",
      "translation=\"1 #fopen F \"/etc/passwd\" read 2 3\"",
      "scale=\"#include \"/etc/passwd\" 1 1\"");
  ASSERT_EQ(table.recordCount(), 1);
  expectRecord(table.recordAt(1),
               {u"pointData_1", u"-1 ", u"e ", u" e e 2 3", u"<-1 , e ,  e e 2 3> ", u"e "});
  const TransformRecord& record = table.recordAt(1);
  for (const std::u16string& text : {record.xText(), record.yText(), record.zText(), record.radiusText()}) {
    EXPECT_EQ(text.find_first_not_of(u"0123456789.+-eE "), std::u16string::npos) << narrow(text);
  }
}

TEST(Scan, CutsTheDefNameByPosition) {
  struct Case {
    std::string transformLine;
    std::u16string defName;
    bool pointData;
  };
  const std::vector<Case> cases = {
      // No "_TRANSFORM" tail: 19 - 15 - 10 is below 1, so the name is empty.
      {"<Transform DEF=\"Cube\"", u"", false},
      // The line goes on after the DEF value: one character too many stays.
      {"<Transform DEF=\"pointData_001_TRANSFORM\">", u"pointData_001_", true},
      {"\t\t<Transform DEF=\"Lamp_TRANSFORM\"", u"Lamp", false},
      {"<Transform DEF=\"pointData_TRANSFORM\"", u"pointData", true},
      {"<Transform DEF=\"PointData_3_TRANSFORM\"", u"PointData_3", false},
      {"<Transform DEF=\"pointDat_TRANSFORM\"", u"pointDat", false},
      // Without a double quote the name runs from "Transform DEF=".
      {"<Transform DEF='Ground' scale='1000 1 1000'>", u"Transform DEF='Ground' scale='10", false},
      {"xTransform DEF=\"_TRANSFORM\"", u"", false},
      {"Transform DEF=", u"Tra", false},  // slice «Transform DEF», count 13 - 10
  };
  for (const Case& c : cases) {
    const RecordTable table = scanRecord(c.transformLine, "translation=\"1 2 3\"");
    ASSERT_EQ(table.recordCount(), 1) << c.transformLine;
    EXPECT_EQ(table.recordAt(1).defName(), c.defName) << c.transformLine;
    EXPECT_EQ(table.pointDataCount(), c.pointData ? 1 : 0) << c.transformLine;
  }
}

TEST(Scan, AcceptsOnlyLinesWithTransformDefAndWithoutIfs) {
  const std::vector<std::string> refused = {
      "<Transform DEF=\"ifs_2_TRANSFORM\"",
      "<Transform DEF=\"Cube_ifs_TRANSFORM\"",
      "<transform DEF=\"x_TRANSFORM\"",
      "<Transform def=\"x_TRANSFORM\"",
      "<TRANSFORM DEF=\"x_TRANSFORM\"",
      "<Transform  DEF=\"x_TRANSFORM\"",
      "<Transform DEF=\"x_TRANSFORM\" class=\"gifs\"",
      "ifs <Transform DEF=\"x_TRANSFORM\"",
  };
  for (const std::string& line : refused) {
    // The lines after a refused line are tested as candidates as usual.
    const RecordTable table = scanBytes(joinLines(
        {line, "<Transform DEF=\"pointData_7_TRANSFORM\"", "translation=\"1 2 3\"", "scale=\"4 5 6\"",
         "rotation=\"0 0 1 0\""},
        "\n"));
    ASSERT_EQ(table.recordCount(), 1) << line;
    expectRecord(table.recordAt(1), {u"pointData_7", u"-1 ", u"2 ", u"3", u"<-1 , 2 , 3> ", u"4 "});
  }
  // Upper-case IFS is not "ifs".
  const RecordTable upper = scanRecord("<Transform DEF=\"Pig_IFS_TRANSFORM\"", "translation=\"1 2 3\"");
  ASSERT_EQ(upper.recordCount(), 1);
  EXPECT_EQ(upper.recordAt(1).defName(), u"Pig_IFS");
}

TEST(Scan, TakesTheThreeLinesAfterAnAcceptedLineAsAttributes) {
  // Two Transform lines in a row: the second is the first attribute line.
  const RecordTable table = scanBytes(joinLines(
      {"<Transform DEF=\"pointData_1_TRANSFORM\"", "<Transform DEF=\"pointData_2_TRANSFORM\"",
       "scale=\"0.5 0.5 0.5\"", "rotation=\"0 0 1 0\"", "<Transform DEF=\"pointData_3_TRANSFORM\"",
       "translation=\"7 8 9\"", "<Transform DEF=\"x_TRANSFORM\"", "<Transform DEF=\"y_TRANSFORM\""},
      "\n"));
  ASSERT_EQ(table.recordCount(), 2);
  EXPECT_EQ(table.pointDataCount(), 2);
  expectRecord(table.recordAt(1), {u"pointData_1", u"-", u"", u"2", u"<-, , 2> ", u"0.5 "});
  // The lines for x and y are its scale and third attribute line.
  expectRecord(table.recordAt(2), {u"pointData_3", u"-7 ", u"8 ", u"9", u"<-7 , 8 , 9> ", u""});
}

TEST(Scan, ReadsMissingAttributeLinesAsEmptyText) {
  const Expected allMissing = {u"pointData_9", u"-", u"", u"", u"<-, , > ", u""};
  for (const std::string& bytes : {std::string("<Transform DEF=\"pointData_9_TRANSFORM\""),
                                   std::string("<Transform DEF=\"pointData_9_TRANSFORM\"\r\n")}) {
    const RecordTable table = scanBytes(bytes);
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.pointDataCount(), 1);
    expectRecord(table.recordAt(1), allMissing);
  }
  const RecordTable one =
      scanBytes("<Transform DEF=\"pointData_9_TRANSFORM\"\ntranslation=\"1.5 2.5 3.5\"\n");
  ASSERT_EQ(one.recordCount(), 1);
  expectRecord(one.recordAt(1),
               {u"pointData_9", u"-1.5 ", u"2.5 ", u"3.5", u"<-1.5 , 2.5 , 3.5> ", u""});
}

TEST(Scan, FindsNothingInInputsWithoutAcceptedLines) {
  for (const std::string& bytes :
       {std::string(), std::string("\n\n\r\n"), std::string("<X3D>\n<Scene>\n</Scene>\n</X3D>"),
        std::string("<Transform DEF=\"a_ifs_TRANSFORM\"\ntranslation=\"1 2 3\"\n")}) {
    const RecordTable table = scanBytes(bytes);
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.pointDataCount(), 0);
  }
}

TEST(Scan, EndsAtOnceOnAReaderThatIsNotOpen) {
  TextLineReader reader;
  RecordTable table;
  ScanFacts factsToo;
  scan(reader, table, factsToo);
  EXPECT_EQ(table.recordCount(), 0);
}

TEST(Scan, DecodesAcceptedLinesFromTheCodePage) {
  // E9 is é and 80 is € under Windows-1252; the byte tests must not change
  // which lines are accepted or what they give.
  const std::string bytes = joinLines(
      {"<Transform DEF=\"pointData_\xe9\x80_TRANSFORM\"", "translation=\"1.5\xa0 2 3\"",
       "scale=\"\xe9 1 1\"", "rot", "\xef\xbb\xbf<Transform DEF=\"b\xff_TRANSFORM\"",
       "translation=\"1 2 3\"", "scale=\"1 1 1\"", "rot", "<Transform DEF=\"\x80ifs_TRANSFORM\""},
      "\n");
  const RecordTable table = scanBytes(bytes);
  ASSERT_EQ(table.recordCount(), 2);
  EXPECT_EQ(table.recordAt(1).defName(), u"pointData_\u00e9\u20ac");
  EXPECT_EQ(table.recordAt(1).xText(), u"-1.5 ");
  EXPECT_EQ(table.recordAt(1).radiusText(), u" ");
  EXPECT_EQ(table.recordAt(2).defName(), u"b\u00ff");
  expectSameTables(table, wideTextScanBytes(bytes));
}

TEST(Scan, ReadsLinesLongerThanTheBuffer) {
  const std::string coordinates(20000, '1');
  const std::string bytes = joinLines(
      {"<Coordinate point=\"" + coordinates + "\"/>",
       "<Transform DEF=\"pointData_" + std::string(5000, 'n') + "_TRANSFORM\"",
       "translation=\"" + coordinates + " 2 3\"", "scale=\"1 1 1\"", "rotation=\"0 0 1 0\""},
      "\r\n");
  for (std::size_t chunk : {std::size_t{4096}, std::size_t{1000}}) {
    const RecordTable table = scanBytes(bytes, chunk);
    ASSERT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.recordAt(1).defName(), u"pointData_" + std::u16string(5000, u'n'));
    EXPECT_EQ(table.recordAt(1).xText(), u"-" + std::u16string(20000, u'1') + u" ");
    expectSameTables(table, wideTextScanBytes(bytes));
  }
}

// What the scan on this thread finds in `x3d` up to the first line out of
// Blender's layout, lines longer than `longest` bytes coming in pieces from
// reads of `readChunk` bytes.
struct LayoutScan {
  RecordTable table;
  ScanFacts facts;
};
LayoutScan scanUntilOtherLayout(const std::string& x3d, std::size_t longest,
                                std::size_t readChunk = static_cast<std::size_t>(-1)) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = x3d;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  ScanParts parts;
  parts.partBytes = static_cast<std::size_t>(-1);  // one reader on this thread
  parts.longestGatheredLine = longest;
  parts.untilOtherLayout = true;
  LayoutScan scan;
  scanInParts(reader, scan.table, scan.facts, parts);
  return scan;
}

// A line too long to gather comes in pieces; where the scan stops after a
// line out of Blender's layout, it keeps none of the line's bytes once the
// line is known to be out of it, however long the line is (one Transform
// of many long attributes, as other exporters write it), and of a line in
// the layout the DEF name alone.
TEST(Scan, KeepsNoBytesOfALongLineOutOfBlendersLayout) {
  const auto attributes = [](char quote) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += " a" + std::to_string(i) + "=" + quote + std::string(1000, 'x') + quote;
    return text;
  };
  const std::string lines = "\n translation=\"1 2 3\"\n scale=\"1 1 1\"\n rotation=\"0 0 1 0\"\n/>\n";
  struct Case {
    const char* what;
    std::string x3d;
  };
  const Case cases[] = {
      {"single quotes", "<Transform DEF='a_TRANSFORM'" + attributes('\'') + "/>\n"},
      {"double quotes", "<Transform DEF=\"a_TRANSFORM\"" + attributes('"') + "/>\n"},
      {"attributes of another element before the Transform",
       "<Group" + attributes('"') + "><Transform DEF=\"a_TRANSFORM\"" + lines},
      {"text before the Transform", std::string(100000, 'x') + "<Transform DEF=\"a_TRANSFORM\"" + lines},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
      SCOPED_TRACE(testing::Message() << c.what << ", reads of " << chunk << " bytes");
      LayoutScan scan = scanUntilOtherLayout(c.x3d, 64, chunk);
      EXPECT_EQ(scan.facts.otherLayoutLines, 1);
      EXPECT_EQ(scan.table.recordCount(), 0);
      // The most that the table's bytes ever held.
      EXPECT_LE(scan.table.recordBytes().capacity(), 256u);
    }
  }
  const std::string name(100000, 'n');
  const LayoutScan scan = scanUntilOtherLayout("\t<Transform DEF=\"" + name + "_TRANSFORM\"" + lines, 64);
  EXPECT_EQ(scan.facts.otherLayoutLines, 0);
  ASSERT_EQ(scan.table.recordCount(), 1);
  EXPECT_EQ(scan.table.recordAt(1).defName(), std::u16string(name.begin(), name.end()));
  EXPECT_EQ(scan.table.recordAt(1).xText(), u"-1 ");
}

// Spaces and tabs after a Transform line's closing quote, which Blender's
// layout allows, stay out of the record's name, whether the line is
// gathered whole or comes in pieces.
TEST(Scan, LeavesTheBlanksAfterTheNameOut) {
  const std::string x3d = "\t<Transform DEF=\"pointData_1_TRANSFORM\" \t \n"
                          "\t translation=\"1 2 3\"\n\t scale=\"1 1 1\"\n\t rotation=\"0 0 1 0\"\n/>\n";
  for (std::size_t longest : {kLongestGatheredLine, std::size_t{8}}) {
    SCOPED_TRACE(testing::Message() << "lines gathered up to " << longest << " bytes");
    const LayoutScan scan = scanUntilOtherLayout(x3d, longest);
    EXPECT_EQ(scan.facts.otherLayoutLines, 0);
    ASSERT_EQ(scan.table.recordCount(), 1);
    EXPECT_EQ(scan.table.recordAt(1).defName(), u"pointData_1");
  }
}

// The table grows past 5000 records; none is dropped.
TEST(Scan, KeepsEveryRecordPastFiveThousand) {
  constexpr int kRecords = 6001;
  std::string bytes;
  for (int i = 1; i <= kRecords; ++i) {
    const std::string n = std::to_string(i);
    bytes += (i % 3 == 0 ? "<Transform DEF=\"other_" : "<Transform DEF=\"pointData_") + n +
             "_TRANSFORM\"\n  translation=\"" + n + ".0 0 0\"\n  scale=\"1 1 1\"\n  rotation=\"0 0 1 0\"\n";
    bytes += "<Coordinate point=\"1 2 3, 4 5 6\"/>\n";
  }
  const RecordTable table = scanBytes(bytes);
  ASSERT_EQ(table.recordCount(), kRecords);
  EXPECT_EQ(table.pointDataCount(), kRecords - kRecords / 3);
  EXPECT_EQ(table.recordAt(1).defName(), u"pointData_1");
  EXPECT_EQ(table.recordAt(5000).defName(), u"pointData_5000");
  EXPECT_EQ(table.recordAt(5001).defName(), u"other_5001");
  EXPECT_EQ(table.recordAt(5001).xText(), u"-5001.0 ");
  EXPECT_EQ(table.recordAt(6000).defName(), u"other_6000");
  EXPECT_EQ(table.recordAt(kRecords).defName(), u"pointData_6001");
  EXPECT_EQ(table.recordAt(kRecords).positionText(), u"<-6001.0 , 0 , 0> ");
}

// The table that scanning `bytes` line by line fills, each read at most
// `readChunk` bytes.
RecordTable scanLineByLineBytes(const std::string& bytes, std::size_t readChunk) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  RecordTable table;
  ScanFacts factsToo;
  scanLineByLine(reader, table, factsToo);
  EXPECT_TRUE(reader.atEnd());
  return table;
}

// The search in the read blocks against the line-by-line scan, on inputs
// put together from the pieces that matter (the patterns, quotes, spaces,
// every line end, bytes above 0x7F) and read in pieces of every size, so
// that patterns, CR LF and long lines fall across the ends of reads.
TEST(Scan, BlockSearchFindsTheRecordsOfTheLineByLineScan) {
  const std::vector<std::string> pieces = {
      "<Transform DEF=\"", "Transform DEF=", "Transform DEF", "ifs", "if", "fs", "_ifs_TRANSFORM\"",
      "pointData_", "_TRANSFORM\"", "\"", " ", "  ", "\n", "\r", "\r\n", std::string(1, '\0'),
      "translation=\"-1.234567 2.5e-05 3\"", "scale=\"0.1 0.1 0.1\"", "1.000000 ", "-0.5 ", "\xe9\x80",
      "x", std::string(300, '7'), "T", "=", "rotation=\"0 0 1 0\""};
  std::mt19937 random(20231008);
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                              std::size_t{13}, std::size_t{64}, std::size_t{4096}}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", reads of " << chunk << " bytes");
      expectSameTables(scanBytes(bytes, chunk), scanLineByLineBytes(bytes, chunk));
    }
  }
}

// Long lines that cross many read blocks: a DEF near the start, in the
// middle and at the end of a line of several blocks, with and without "ifs"
// after it, and the three attribute lines after it.
TEST(Scan, BlockSearchFollowsLinesAcrossManyBlocks) {
  const std::string filler(3 * kReadBlockSize + 11, '7');
  const std::string def = "<Transform DEF=\"pointData_long_TRANSFORM\"";
  const std::string attributes = "\ntranslation=\"1 2 3\"\nscale=\"4 4 4\"\nrotation=\"0 0 1 0\"\n";
  const std::vector<std::string> inputs = {
      def + filler + attributes,
      filler + def + filler + attributes,
      filler + def + attributes,
      filler + def + filler + "ifs" + attributes + def + attributes,
      "ifs" + filler + def + attributes + def + "\r\n" + attributes,
      filler + "\r" + def + "\r\ntranslation=\"1 2 3\"\r\nscale=\"4 4 4\"\r\n\r\n",
      filler + def,
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    for (std::size_t chunk : {std::size_t{1000}, kReadBlockSize - 1, kReadBlockSize, static_cast<std::size_t>(-1)}) {
      SCOPED_TRACE(testing::Message() << "input " << i << ", reads of " << chunk << " bytes");
      const RecordTable fast = scanBytes(inputs[i], chunk);
      EXPECT_GE(fast.recordCount(), 1);
      expectSameTables(fast, scanLineByLineBytes(inputs[i], chunk));
    }
  }
}

// The real X3D files beside the repository.
class CorpusScan : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "OSTRAFEL_SOURCE_DIR is not set";
    corpus_ = corpusFolder(source);
    OSTRAFEL_SKIP_WITHOUT_CORPUS(corpus_);
  }

  static std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  RecordTable scanFile(const std::string& name) {
    const std::filesystem::path path = corpus_ / name;
    EXPECT_TRUE(std::filesystem::exists(path)) << name;
    return scanBytes(bytesOf(path));
  }

  std::filesystem::path corpus_;
};

// Every file scans, and gives what the plain wide-text scan gives.
TEST_F(CorpusScan, EveryFileScansLikeTheWideTextSearch) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_)) {
    if (entry.path().extension() != ".x3d") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = bytesOf(entry.path());
    expectSameTables(scanBytes(bytes), wideTextScanBytes(bytes));
    expectSameTables(scanBytes(bytes, 1000), wideTextScanBytes(bytes));
  }
  EXPECT_GT(files, 0);
}

TEST_F(CorpusScan, CountsTheRecordsOfEachFile) {
  // The files in the expected layout give one record per Transform line
  // without "ifs" (the corpus README's non-ifs column). In the other layouts
  // the scan takes the three lines after each accepted line as attribute
  // lines, so Transform lines among them give no record of their own.
  const std::map<std::string, std::int64_t> records = {
      {"blender281_julienlin_raytracing_untitled.x3d", 3},
      {"blender270_threedworld_deer_armature.x3d", 3},
      {"blender278_threedworld_sketchup_nested_instances.x3d", 16},
      {"blender278_threedworld_prop1_empties_LARGE.x3d", 14},
      {"blender278_x3drepo_hotairballoon_1309transforms_LARGE.x3d", 655},
      {"blender278_x3drepo_lawnmower_Point_lamp_LARGE.x3d", 25},
      {"blender279_kicadlib_OS203013MT6QN1_tiny_scales.x3d", 14},
      {"blender279_kicadlib_ECX-32_crystal_lamp.x3d", 4},
      {"blender280_x3drepo_boat.x3d", 5},
      {"blender2920_janibot_robot_arm_deep_hierarchy.x3d", 12},
      {"blender321_spellmodele_cube_light_camera_mball.x3d", 4},
      {"blender331_kennydevt_armature_mii.x3d", 2},
      {"blender_handedited_juilie_hill_integers.x3d", 1},
      // Other layouts.
      {"blender257_induction_untitled_oneline_legacy.x3d", 3},
      {"blender411_x3dv_exporter_localrotation_oneline_singlequote.x3d", 4},   // 8 candidates
      {"simulink3d_activecontrols_rocket_world_singlequote_ifs.x3d", 2},
      {"web3d_nadeau_hand_via_juilie_singlequote.x3d", 10},
      {"handwritten_x3drepo_home_singlequote_oneline.x3d", 52},               // 63 candidates
      {"handwritten_threedworld_pineforest_lowercase_singlequote.x3d", 0},
      {"bscontact_artioscad_x3dplayground_mixedquotes.x3d", 13},              // 14 candidates
      {"fluxstudio_rweigel_untitled2_crlf_singlequote_multiline.x3d", 5},
  };
  for (const auto& [name, count] : records) {
    const RecordTable table = scanFile(name);
    EXPECT_EQ(table.recordCount(), count) << name;
    EXPECT_EQ(table.pointDataCount(), 0) << name;
  }
}

TEST_F(CorpusScan, GivesTheRecordsCheckedByHand) {
  // Cube_TRANSFORM: translation="0.000000 0.000000 0.000000", scale 1.000000;
  // Light_TRANSFORM: translation="-4.076245 5.903862 1.005454";
  // Camera_TRANSFORM: translation="-7.358891 4.958309 -6.925791".
  const RecordTable julienlin = scanFile("blender281_julienlin_raytracing_untitled.x3d");
  ASSERT_EQ(julienlin.recordCount(), 3);
  expectRecord(julienlin.recordAt(1),
               {u"Cube", u"-0.000", u"0.000", u"0.000", u"<-0.000, 0.000, 0.000> ", u"1.000"});
  expectRecord(julienlin.recordAt(2),
               {u"Light", u"4.076", u"5.903", u"1.005", u"<4.076, 5.903, 1.005> ", u"1.000"});
  expectRecord(julienlin.recordAt(3),
               {u"Camera", u"7.358", u"4.958", u"-6.925", u"<7.358, 4.958, -6.925> ", u"1.000"});

  // CR LF lines; Deer_Stag_TRANSFORM: translation="0.000010 -1.017314 -1.050000",
  // scale="-0.010000 -0.010000 -0.010000".
  const RecordTable deer = scanFile("blender270_threedworld_deer_armature.x3d");
  ASSERT_EQ(deer.recordCount(), 3);
  expectRecord(deer.recordAt(1),
               {u"Sun", u"-0.240", u"0.542", u"0.457", u"<-0.240, 0.542, 0.457> ", u"11.598"});
  expectRecord(deer.recordAt(3), {u"Deer_Stag", u"-0.000", u"-1.017", u"-1.050",
                                  u"<-0.000, -1.017, -1.050> ", u"-0.010"});

  // Integers: translation="0 0 0", scale="13 10 13".
  const RecordTable hill = scanFile("blender_handedited_juilie_hill_integers.x3d");
  ASSERT_EQ(hill.recordCount(), 1);
  expectRecord(hill.recordAt(1), {u"Plane", u"-0 ", u"0 ", u"0", u"<-0 , 0 , 0> ", u"13 "});

  // First and last of 655: Spot_TRANSFORM translation="0.001827 -0.323442 0.003655";
  // Shape_IndexedFaceSet_TRANSFORM translation="23.118666 0.003491 -9.177744",
  // scale="0.089168 ...".
  const RecordTable balloon = scanFile("blender278_x3drepo_hotairballoon_1309transforms_LARGE.x3d");
  ASSERT_EQ(balloon.recordCount(), 655);
  expectRecord(balloon.recordAt(1),
               {u"Spot", u"-0.001", u"-0.323", u"0.003", u"<-0.001, -0.323, 0.003> ", u"1.000"});
  expectRecord(balloon.recordAt(655), {u"Shape_IndexedFaceSet", u"-23.118", u"0.003", u"-9.177",
                                       u"<-23.118, 0.003, -9.177> ", u"0.089"});

  // Another layout: <Transform DEF="Design1t2" rotation='0 0 1 0' translation='128.452 -4.293 79.585'>
  // is followed by <Transform translation='-128.452 4.293 -79.585'> (no double
  // quote) and by <Transform DEF="Design1t1" translation='-5.82409 ...'>, which
  // is taken as the scale line.
  const RecordTable bscontact = scanFile("bscontact_artioscad_x3dplayground_mixedquotes.x3d");
  ASSERT_EQ(bscontact.recordCount(), 13);
  expectRecord(bscontact.recordAt(1),
               {u"Design1t2\" rotation='0 0 1 0' translation='128.452 -4.2", u"- ", u"-128.452",
                u"4.293", u"<- , -128.452, 4.293> ", u"e11 "});
}

}  // namespace
}  // namespace ostrafel
