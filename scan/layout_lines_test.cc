#include <gtest/gtest.h>

#include <string>

#include "scan/scan_facts.h"
#include "scan/transform_scanner.h"
#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

TEST(LayoutLines, TransformLinesAsBlenderWritesThem) {
  struct Case {
    const char* line;
    bool blender;
  };
  const Case cases[] = {
      {"\t\t<Transform DEF=\"pointData_001_TRANSFORM\"", true},
      {"<Transform DEF=\"a_ifs_TRANSFORM\"  \t", true},
      {" \t <Transform DEF=\"a_TRANSFORM\"", true},
      {"\xEF\xBB\xBF<Transform DEF=\"a_TRANSFORM\"", true},
      {"\xEF\xBB\xBF\t<Transform DEF=\"a_TRANSFORM\"", true},
      // Only spaces and tabs before the Transform.
      {"<Group translation=\"1 2 3\"><Transform DEF=\"a_TRANSFORM\"", false},
      {"<Group DEF='g'><Transform DEF=\"a_TRANSFORM\"", false},
      {"</Transform><Transform DEF=\"a_TRANSFORM\"", false},
      {"text <Transform DEF=\"a_TRANSFORM\"", false},
      {"\t\xEF\xBB\xBF<Transform DEF=\"a_TRANSFORM\"", false},
      {"\xEF\xBB<Transform DEF=\"a_TRANSFORM\"", false},
      {"<Transform DEF=\"pointData_001_TRANSFORM\">", false},
      {"<Transform DEF='pointData_001_TRANSFORM'", false},
      {"<Transform DEF=\"pointData_001\"", false},
      {"<Transform DEF=\"a_TRANSFORM\" translation=\"1 2 3\" scale=\"x_TRANSFORM\"", false},
      {"<Transform translation=\"1 2 3\" DEF=\"a_TRANSFORM\"", false},
      {"<Transform", false},
  };
  for (const Case& c : cases) EXPECT_EQ(blenderTransformLine(c.line), c.blender) << c.line;
}

TEST(LayoutLines, AttributeLinesAsBlenderWritesThem) {
  struct Case {
    const char* line;
    const char* name;
    bool blender;
  };
  const Case cases[] = {
      {"\t           translation=\"-0.450000 0.000000 0.000000\"", "translation", true},
      {"scale=\"1 1 1\"", "scale", true},
      {"scale=\"1 1 1\"", "translation", false},
      {"           translation='1 2 3'", "translation", false},
      {"translation = \"1 2 3\"", "translation", false},
      {"translation=\"1 2 3\" />", "translation", false},
      {"translation=\"1 2 3", "translation", false},
      {"translation=\"\"", "translation", true},
      {"translation=\"1 x 3\"", "translation", true},
      // X3D's other separators, which the line scan would cut otherwise.
      {"translation=\"1,2,3\"", "translation", false},
      {"translation=\"1, 2, 3\"", "translation", false},
      {"translation=\"1\t2 3\"", "translation", false},
      {"translation=\"1  2 3\"", "translation", false},
      {"translation=\" 1 2 3\"", "translation", false},
      {"translation=\"1 2 3 \"", "translation", false},
      {"translation=\"", "translation", false},
      {"", "translation", false},
  };
  for (const Case& c : cases) EXPECT_EQ(blenderAttributeLine(c.line, c.name), c.blender) << c.line;
}

// The lines that the scan, or the scan in `parts`, counts as not in
// Blender's layout; the scan of lines longer than `longest` bytes in pieces,
// from reads of `readChunk` bytes.
std::int64_t otherLayoutLinesOf(const std::string& x3d, const ScanParts* parts,
                                std::size_t longest = kLongestGatheredLine,
                                std::size_t readChunk = static_cast<std::size_t>(-1)) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = x3d;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  // Without parts, the scan on this thread, as `scan` does it.
  ScanParts onThisThread;
  onThisThread.partBytes = static_cast<std::size_t>(-1);
  ScanParts chosen = parts != nullptr ? *parts : onThisThread;
  chosen.longestGatheredLine = longest;
  RecordTable table;
  ScanFacts facts;
  scanInParts(reader, table, facts, chosen);
  return facts.otherLayoutLines;
}

// The same of the line-by-line scan of double-byte code pages.
std::int64_t otherLayoutLinesLineByLine(const std::string& x3d) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = x3d;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  RecordTable table;
  ScanFacts facts;
  scanLineByLine(reader, table, facts);
  return facts.otherLayoutLines;
}

// The scan counts the lines out of Blender's layout that it sees: the
// Transform lines, and each record's translation and scale lines.
TEST(LayoutLines, TheScanCountsTheLinesOfOtherLayouts) {
  struct Case {
    const char* what;
    std::string x3d;
    std::int64_t otherLayoutLines;
  };
  const std::string record = "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"1 2 3\"\n"
                             " scale=\"1 1 1\"\n rotation=\"0 0 1 0\"\n >\n</Transform>\n";
  const Case cases[] = {
      {"Blender's layout", record + record, 0},
      {"a mesh Transform in Blender's layout", "<Transform DEF=\"a_ifs_TRANSFORM\"\n>\n", 0},
      {"the scale first",
       "<Transform DEF=\"a_TRANSFORM\"\n scale=\"1 1 1\"\n translation=\"1 2 3\"\n rotation=\"0 0 1 0\"\n", 2},
      {"attributes on the Transform line", "<Transform DEF=\"a_TRANSFORM\" translation=\"1 2 3\">\n</Transform>\n", 3},
      {"a Transform without DEF", "<Transform translation=\"1 2 3\">\n</Transform>\n", 1},
      {"single quotes", "<Transform DEF='a_TRANSFORM'\n translation='1 2 3'\n scale='1 1 1'\n r\n", 3},
      {"the input ends inside a record", "<Transform DEF=\"a_TRANSFORM\"\n translation=\"1 2 3\"\n", 1},
      {"no Transform at all", "<X3D>\n<Scene/>\n</X3D>\n", 0},
      // The line, and the two attribute lines that its record lacks.
      {"a scene on one line",
       "<X3D><Scene><Transform DEF='a_TRANSFORM' translation='1 2 3' scale='1 1 1'></Transform>"
       "<Transform DEF='b_TRANSFORM' translation='4 5 6' scale='1 1 1'/></Scene></X3D>\n", 3},
      {"Blender's Transform line with spaces after it",
       "<Transform DEF=\"pointData_1_TRANSFORM\"  \t\n translation=\"1 2 3\"\n scale=\"1 1 1\"\n"
       " rotation=\"0 0 1 0\"\n >\n</Transform>\n", 0},
      // Blender writes no Transform in a comment or CDATA section: each
      // line there that holds one counts, the Transform line and its end.
      {"a record in a comment", "<!--\n" + record + "-->\n", 2},
      {"a record in a CDATA section", "<Script><![CDATA[\n" + record + "]]></Script>\n", 2},
      // The record's line, in part in a comment and with a comment before
      // its Transform, counts on both grounds.
      {"a comment on the record's line", "<!-- a --> " + record, 2},
      {"comments beside the records", "<!-- a -->\n" + record + "<!--\nb\n-->\n" + record, 0},
      // Blender's exporter writes nothing before a Transform on its line
      // but spaces and tabs, and every record's line opens a Transform.
      {"attributes of another element before the Transform",
       "<Group translation=\"1 2 3\">" + record + "</Group>\n", 1},
      {"text before the Transform", "x " + record, 1},
      {"a record's line that opens no Transform",
       "<MyTransform DEF=\"a_TRANSFORM\"\n translation=\"1 2 3\"\n scale=\"1 1 1\"\n r\n", 1},
      {"a byte-order mark before the first Transform", "\xEF\xBB\xBF" + record + record, 0},
  };
  std::string all;
  for (const Case& c : cases) {
    EXPECT_EQ(otherLayoutLinesOf(c.x3d, nullptr), c.otherLayoutLines) << c.what;
    EXPECT_EQ(otherLayoutLinesLineByLine(c.x3d), c.otherLayoutLines) << c.what << ", line by line";
    // A Transform line too long to gather, as in a scene on one line, comes
    // in pieces: its layout counts all the same.
    for (std::size_t longest : {std::size_t{0}, std::size_t{8}}) {
      for (std::size_t chunk : {std::size_t{1}, std::size_t{5}}) {
        EXPECT_EQ(otherLayoutLinesOf(c.x3d, nullptr, longest, chunk), c.otherLayoutLines)
            << c.what << ", lines of more than " << longest << " bytes in pieces from reads of "
            << chunk;
      }
    }
    for (int copy = 0; copy < 20; ++copy) all += c.x3d;
  }
  // The scan in parts joins the parts' counts into the count of one scan.
  const std::int64_t allLines = otherLayoutLinesOf(all, nullptr);
  EXPECT_GT(allLines, 100);
  for (std::size_t partBytes : {std::size_t{1}, std::size_t{64}, std::size_t{700}}) {
    for (unsigned threads : {0u, 3u}) {
      ScanParts parts;
      parts.partBytes = partBytes;
      parts.mostPartBytes = 4096;
      parts.threads = threads;
      EXPECT_EQ(otherLayoutLinesOf(all, &parts), allLines) << "parts of " << partBytes << " bytes";
    }
  }
}

// Where the conversion reads a file as XML, its scan stops after the first
// line out of Blender's layout: in one part, in parts, and line by line.
TEST(LayoutLines, TheScanUntilAnotherLayoutStopsThere) {
  const std::string record = "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"1 2 3\"\n"
                             " scale=\"1 1 1\"\n rotation=\"0 0 1 0\"\n >\n</Transform>\n";
  std::string before;
  for (int i = 0; i < 40; ++i) before += record;
  const std::string others[] = {
      "<Transform DEF='a_TRANSFORM' translation='1 2 3'/>\n",
      "<!--\n" + record + "-->\n",
  };
  for (const std::string& other : others) {
    std::string x3d = before + other;
    for (int i = 0; i < 40; ++i) x3d += record + other;
    for (std::size_t partBytes : {std::size_t{64}, std::size_t{1} << 20}) {
      for (unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(testing::Message() << other << "parts of " << partBytes << " bytes, " << threads
                                        << " threads");
        MemoryFileSystem fs;
        fs.files[u"in.x3d"] = x3d;
        TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
        ScanParts parts;
        parts.partBytes = partBytes;
        parts.threads = threads;
        parts.untilOtherLayout = true;
        RecordTable table;
        ScanFacts facts;
        scanInParts(reader, table, facts, parts);
        EXPECT_EQ(facts.otherLayoutLines, 1);
        EXPECT_EQ(table.recordCount(), 40);
        EXPECT_FALSE(reader.error());
      }
    }
  }
}

}  // namespace
}  // namespace ostrafel
