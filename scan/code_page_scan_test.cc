// The scan under the ANSI code page that the tests run under. Under a
// double-byte one (CTest runs these tests once more under 932 in the
// Windows build, under Wine) a trail byte that looks like ASCII belongs to
// its character, so the scan searches the decoded lines; under Windows-1252
// every byte is a character of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "scan/transform_scanner.h"
#include "testing/doubles/memory_file_system.h"
#include "text/code_page.h"

namespace ostrafel {
namespace {

// Three Transform lines, each followed by its attribute lines, whose bytes
// mean other things under the two code pages:
// - 95 5C is one character (U+8868) under 932, where the 5C ("\") is its
//   trail byte; two under 1252, a bullet and a backslash;
// - 83 69 is one character (U+30CA) under 932, so that the line holds no
//   "ifs" and is a record; under 1252 it holds "ifs" and is skipped;
// - 83 54 is one character (U+30B5) under 932, so that the line holds no
//   "Transform" at all; under 1252 it holds "Transform DEF=" and is a record.
const char kBytes[] =
    "<Scene>\n"
    "<Transform DEF=\"P\x95\x5C_TRANSFORM\"\n"
    "translation=\"1 2 3\"\n"
    "scale=\"4 4 4\"\n"
    "rotation=\"0 0 1 0\"\n"
    "<Transform DEF=\"Q\x83ifs_TRANSFORM\"\n"
    "translation=\"5 6 7\"\n"
    "scale=\"8 8 8\"\n"
    "rotation=\"0 0 1 0\"\n"
    "<\x83Transform DEF=\"R_TRANSFORM\"\n"
    "translation=\"9 10 11\"\n"
    "scale=\"12 12 12\"\n"
    "rotation=\"0 0 1 0\"\n"
    "</Scene>\n";

struct Expected {
  std::vector<std::u16string> names;
  std::vector<std::u16string> radii;
  std::int64_t meshTransformLines;
};

// What the scan gives under a double-byte code page (932) and under a
// single-byte one (1252).
const Expected kDoubleByte = {{u"P\u8868", u"Q\u30cafs"}, {u"4 ", u"8 "}, 0};
const Expected kSingleByte = {{u"P\u2022\\", u"R"}, {u"4 ", u"12 "}, 1};

// Where the test is run under a named code page, it is the one in use.
void expectTheCodePageAsked() {
  const char* asked = std::getenv("OSTRAFEL_EXPECT_ACP");
  if (asked == nullptr) return;
  EXPECT_EQ(ansiKeepsAscii(), std::strcmp(asked, "1252") == 0) << "code page " << asked;
}

TEST(CodePageScan, TrailBytesThatLookLikeAsciiBelongToTheirCharacter) {
  expectTheCodePageAsked();
  const Expected& expected = ansiKeepsAscii() ? kSingleByte : kDoubleByte;
  // The scan as the conversion runs it (in parts, on a pool), on this
  // thread, and line by line: all three search the decoded lines under a
  // double-byte code page.
  enum class Way { inParts, onThisThread, lineByLine };
  for (const Way way : {Way::inParts, Way::onThisThread, Way::lineByLine}) {
    SCOPED_TRACE(static_cast<int>(way));
    MemoryFileSystem fs;
    fs.files[u"in.x3d"] = kBytes;
    TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
    RecordTable table;
    ScanFacts facts;
    ScanParts parts;
    parts.partBytes = 64;  // several parts, where the code page lets the scan split
    parts.threads = 2;
    if (way == Way::inParts) scanInParts(reader, table, facts, parts);
    if (way == Way::onThisThread) scan(reader, table, facts);
    if (way == Way::lineByLine) scanLineByLine(reader, table, facts);
    EXPECT_TRUE(reader.atEnd());
    ASSERT_EQ(table.recordCount(), static_cast<std::int64_t>(expected.names.size()));
    for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      EXPECT_EQ(table.recordAt(n).defName(), expected.names[i]) << n;
      EXPECT_EQ(table.recordAt(n).radiusText(), expected.radii[i]) << n;
    }
    EXPECT_EQ(facts.meshTransformLines, expected.meshTransformLines);
    EXPECT_EQ(facts.lines, 14);
  }
}

}  // namespace
}  // namespace ostrafel
