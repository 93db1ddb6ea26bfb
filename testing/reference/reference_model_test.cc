/*
 * Holds the reference model against literal expectations and against the real reader and scanner,
 * which read the same bytes through a MemoryFileSystem. modelLines and readerLines bring both
 * sides to lists of byte strings, so one expected list serves for both. The scan test compares
 * names with literals only, and record counts with the scanner as well.
 */
#include "testing/reference/reference_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/record_table.h"
#include "scan/transform_scanner.h"
#include "text/code_page.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

// Also checks that lines and their ends, joined again, give back the input, so no byte is lost or
// counted twice.
std::vector<std::string> modelLines(std::string_view input) {
  std::vector<std::string> lines;
  std::string joined;
  for (const ReferenceLine& line : referenceLines(input)) {
    lines.emplace_back(line.bytes);
    joined.append(line.bytes).append(line.end);
  }
  EXPECT_EQ(joined, input);
  return lines;
}

// Encodes each line back to bytes so that it can be compared with the model's. atEnd is asked
// before each read, so empty input yields no lines.
std::vector<std::string> readerLines(const std::string& input) {
  MemoryFileSystem fs;
  fs.files[u"f"] = input;
  TextLineReader reader = TextLineReader::openForReading(fs, u"f");
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    std::string bytes;
    encodeAnsi(reader.readLine(), bytes);
    lines.push_back(bytes);
  }
  return lines;
}

// The reader's byte cases: the model and the reader agree on each.
TEST(ReferenceModel, LinesOfTheReadersByteCases) {
  using Lines = std::vector<std::string>;
  // Inputs with a zero byte carry an explicit length, since a string built from a bare literal
  // would stop there. In "A\r\r\nB" the first CR ends "A" and the CR LF pair ends an empty line.
  // LF then CR is no pair and makes two ends.
  const std::pair<std::string, Lines> cases[] = {
      {"1\r\n2\n3\r4", {"1", "2", "3", "4"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {std::string("A\0B\n", 4), {"A", "B"}},
      {"A\r", {"A"}},
      {"A\r\n", {"A"}},
      {"A\n\n", {"A", ""}},
      {"", {}},
      {std::string("A\r\0B", 4), {"A", "", "B"}},
      {std::string(3, '\0'), {"", "", ""}},
      {"\r\r", {"", ""}},
      {std::string("\r\n\0\n\r", 5), {"", "", "", ""}},
      {std::string(70000, 'x') + std::string("\r\nB\0\rC", 6), {std::string(70000, 'x'), "B", "", "C"}},
  };
  for (const auto& [input, lines] : cases) {
    EXPECT_EQ(modelLines(input), lines);
    EXPECT_EQ(readerLines(input), lines);
  }
}

TEST(ReferenceModel, ScanOfTheScannersCases) {
  const std::string input =
      "    <Transform DEF=\"pointData_001_TRANSFORM\"\n"
      "      translation=\"-1.234567 2.345678 0.000000\"\n"
      "      scale=\"0.100000 0.100000 0.100000\"\n"
      "      rotation=\"0.000000 0.000000 1.000000 0.000000\"\n"
      "<Transform DEF=\"ifs_2_TRANSFORM\"\n"
      "<transform DEF=\"x_TRANSFORM\"\n"
      "<Transform DEF=\"Cube\"\n"
      "<Transform DEF=\"pointData_1_TRANSFORM\"\n"  // an attribute line of Cube
      "a\n"
      "b\n"
      "<Transform DEF=\"pointData_2_TRANSFORM\"\n"
      "<Transform DEF=\"pointData_3_TRANSFORM\"\n"  // its first attribute line
      "\n"
      "\n"
      "<Transform DEF=\"pointData_9_TRANSFORM\"";
  const ReferenceScan model = referenceScan(input);
  // "Cube" has 4 characters, fewer than the ten cut from the end, so its name comes out empty. It
  // still uses up the next three lines, which is why pointData_1 is missing; pointData_3 goes the
  // same way under pointData_2. pointData_9 counts although no lines follow it.
  EXPECT_EQ(model.defNames,
            (std::vector<std::string>{"pointData_001", "", "pointData_2", "pointData_9"}));
  EXPECT_EQ(model.recordCount, 4);
  EXPECT_EQ(model.pointDataCount, 3);

  MemoryFileSystem fs;
  fs.files[u"f"] = input;
  TextLineReader reader = TextLineReader::openForReading(fs, u"f");
  RecordTable table;
  ScanFacts factsToo;
  scan(reader, table, factsToo);
  EXPECT_EQ(table.recordCount(), model.recordCount);
  EXPECT_EQ(table.pointDataCount(), model.pointDataCount);
}

TEST(ReferenceModel, ValueText) {
  EXPECT_TRUE(isValueText(u"-1.5e+05 "));
  EXPECT_TRUE(isValueText(u""));
  EXPECT_TRUE(isValueText(std::string_view("0123456789.+-eE ")));
  // The two escapes are digits in Unicode but not ASCII, so they must fail. The tab fails too,
  // though a space passes.
  for (std::u16string bad : {u"1\"", u"#", u"x", u"\u0661", u"\uff11", u"1,2", u"\t"}) {
    EXPECT_FALSE(isValueText(bad));
  }
  EXPECT_FALSE(isValueText(std::string_view("\xb9")));
}

}  // namespace
}  // namespace ostrafel
