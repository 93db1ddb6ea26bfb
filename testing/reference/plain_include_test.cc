#include "testing/reference/plain_include.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "include_writer/include_writer.h"
#include "scan/transform_scanner.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_writer.h"

namespace ostrafel {
namespace {

std::string writtenInclude(const RecordTable& table, const std::u16string& baseName) {
  MemoryFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out.inc");
  writeInclude(writer, table, baseName);
  if (!writer.close()) return "<close failed>";
  return fs.files[u"out.inc"];
}

RecordTable scannedLineByLine(const std::string& bytes) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  RecordTable table;
  ScanFacts factsToo;
  scanLineByLine(reader, table, factsToo);
  return table;
}

// The sections' byte formatting against the lines put together as wide
// text, on tables made of records of every kind: point data and others,
// numbers, texts that are none, repeated places (left-out cones), enough
// records that the include fills the writer's buffer several times.
TEST(PlainInclude, TheWriterGivesTheBytesOfTheWideLines) {
  const std::u16string values[] = {u"1.000", u"-0.750", u"0.000", u"-0.000", u"13 ", u"e ", u"",
                                   u"1.5e-05", u"-", u"2.5E+3", u"1 2", u".5"};
  const std::u16string names[] = {u"pointData_1", u"Camera", u"pointDataX", u"pointdata", u""};
  const std::u16string bases[] = {u"curve", u"2023 curve", u"kurv\u00e9", u"a\rb", u""};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    RecordTable table;
    const int count = round == 0 ? 0 : round < 297 ? static_cast<int>(random() % 12) : 8000;
    for (int i = 0; i < count; ++i) {
      const auto value = [&] { return values[random() % std::size(values)]; };
      if (i > 0 && random() % 4 == 0) {
        table.addRecord(table.recordAt(i));  // the same place again
        continue;
      }
      table.addRecord(TransformRecord(names[random() % std::size(names)], value(), value(), value(), value()));
    }
    const std::u16string& base = bases[random() % std::size(bases)];
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << count << " records");
    ASSERT_EQ(writtenInclude(table, base), plainInclude(table, base));
  }
}

// The same on the example files and on the real files beside the
// repository, each scanned line by line.
TEST(PlainInclude, TheWriterGivesTheBytesOfTheWideLinesForRealFiles) {
  const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "OSTRAFEL_SOURCE_DIR is not set";
  std::vector<std::filesystem::path> files = {std::filesystem::path(source) / "examples" / "curve.x3d",
                                              std::filesystem::path(source) / "examples" / "vase.x3d"};
  const std::filesystem::path corpus = std::filesystem::path(source) / ".." / "shared" / "corpus";
  if (std::filesystem::is_directory(corpus)) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
      if (entry.path().extension() == ".x3d") files.push_back(entry.path());
    }
  }
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_TRUE(in.good() || in.eof());
    // Also with every DEF name made a point-data name, so that every section
    // is written.
    std::string renamed = bytes.str();
    for (std::size_t at = 0; (at = renamed.find("DEF=\"", at)) != std::string::npos; at += 5) {
      renamed.insert(at + 5, "pointData");
    }
    for (const std::string& text : {bytes.str(), renamed}) {
      const RecordTable table = scannedLineByLine(text);
      EXPECT_EQ(writtenInclude(table, u"scene"), plainInclude(table, u"scene"));
    }
  }
}

}  // namespace
}  // namespace ostrafel
