#include "scan/reads_at_offsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

using Lines = std::vector<std::u16string>;

// The lines that a reader of `bytes` gives.
Lines linesOf(const std::string& bytes) {
  TextLineReader reader = TextLineReader::overBytes(bytes);
  Lines lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  return lines;
}

// Bytes that differ from those at most other offsets, so that bytes from the
// wrong place show; no line end among them.
std::string patterned(std::size_t size) {
  std::string bytes(size, 'a');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

// Up to `size` bytes from `offset` on by readAllAt, with its error.
std::string readAtOf(const InputFile& file, std::uint64_t offset, std::size_t size,
                     std::error_code& error) {
  std::string bytes(size, '\0');
  bytes.resize(readAllAt(file, offset, bytes.data(), size, error));
  return bytes;
}

// The reader's file is read at offsets before the reader's first read only,
// and the reads change nothing in it: its lines are still all of the
// file's.
TEST(ReadsAtOffsets, BeforeTheReadersFirstRead) {
  constexpr std::size_t B = kReadBlockSize;
  const std::string bytes = "first\n" + std::string(B - 7, 'a') + "\r" + "\nsecond\n" + patterned(2 * B + 123);
  struct Case {
    const char* what;
    std::function<void(TextLineReader&)> before;
    bool readsAtOffsets;
    bool fileReadsAtOffsets = true;
  };
  const Case cases[] = {
      {"nothing read yet", [](TextLineReader&) {}, true},
      {"asked whether at its end", [](TextLineReader& r) { r.atEnd(); }, false},
      {"a line read", [](TextLineReader& r) { r.readLine(); }, false},
      {"the input ended", [](TextLineReader& r) { r.endInput({}); }, false},
      {"a file that reads at no offset", [](TextLineReader&) {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files[u"in"] = bytes;
    fs.readsAtOffsets = c.fileReadsAtOffsets;
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    c.before(reader);
    const InputFile* file = fileAtOffsets(reader);
    ASSERT_EQ(file != nullptr, c.readsAtOffsets);
    if (!c.readsAtOffsets) continue;
    for (const std::size_t at : {std::size_t{0}, std::size_t{5}, B, bytes.size() - 1}) {
      for (const std::size_t size : {std::size_t{1}, std::size_t{100}, bytes.size()}) {
        SCOPED_TRACE(testing::Message() << size << " bytes at " << at);
        std::error_code error;
        EXPECT_EQ(readAtOf(*file, at, size, error), bytes.substr(at, size));
        EXPECT_FALSE(error);
        EXPECT_EQ(fileAtOffsets(reader), file);
      }
    }
    Lines lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    EXPECT_EQ(lines, linesOf(bytes));
    EXPECT_FALSE(reader.error());
  }
  // A reader over bytes in memory, and one not open, read at no offset.
  EXPECT_EQ(fileAtOffsets(TextLineReader::overBytes(bytes)), nullptr);
  EXPECT_EQ(fileAtOffsets(TextLineReader()), nullptr);
}

// A memory file system that keeps the largest read at an offset asked of its
// files.
class LargestReadAtFileSystem : public MemoryFileSystem {
 public:
  std::size_t largestReadAt = 0;
  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override {
    std::unique_ptr<InputFile> file = MemoryFileSystem::openForReading(path, error);
    if (!file) return file;
    return std::make_unique<Kept>(std::move(file), largestReadAt);
  }

 private:
  class Kept : public InputFile {
   public:
    Kept(std::unique_ptr<InputFile> file, std::size_t& largest)
        : file_(std::move(file)), largest_(largest) {}
    std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
      return file_->read(buffer, size, error);
    }
    bool readsAtOffsets() const override { return file_->readsAtOffsets(); }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                       std::error_code& error) const override {
      largest_ = std::max(largest_, size);
      return file_->readAt(offset, buffer, size, error);
    }

   private:
    std::unique_ptr<InputFile> file_;
    std::size_t& largest_;
  };
};

// readAllAt fills the whole size, whatever the file's reads bring, in reads
// of no more than 128 KiB; only the end or a read error, which it gives,
// cuts it short, and the reader's own error stays empty.
TEST(ReadsAtOffsets, FillTheSizeUnlessTheEndOrAnErrorComes) {
  const std::string bytes = patterned(300 * 1024 + 5);
  struct Case {
    const char* what;
    std::size_t readChunk;
    long long readLimit;
    std::uint64_t offset;
    std::size_t size;
    std::size_t comes;
    bool failed;
  };
  const Case cases[] = {
      {"in reads of 1000", 1000, -1, 10, 5000, 5000, false},
      {"in reads of 1", 1, -1, 3, 100, 100, false},
      {"more than 128 KiB", static_cast<std::size_t>(-1), -1, 5, 300 * 1024, 300 * 1024, false},
      {"up to the end", 1000, -1, bytes.size() - 50, 5000, 50, false},
      {"past the end", 1000, -1, bytes.size() + 50, 5000, 0, false},
      {"up to a read error", 1000, 4500, 10, 5000, 4490, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LargestReadAtFileSystem fs;
    fs.files[u"in"] = bytes;
    fs.readChunk = c.readChunk;
    fs.readLimit = c.readLimit;
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    const InputFile* file = fileAtOffsets(reader);
    ASSERT_NE(file, nullptr);
    std::error_code error;
    const std::size_t from =
        static_cast<std::size_t>(std::min<std::uint64_t>(c.offset, bytes.size()));
    EXPECT_EQ(readAtOf(*file, c.offset, c.size, error), bytes.substr(from, c.comes));
    EXPECT_EQ(error == std::errc::io_error, c.failed) << error.message();
    EXPECT_EQ(static_cast<bool>(error), c.failed);
    EXPECT_FALSE(reader.error());
    EXPECT_LE(fs.largestReadAt, 128u * 1024);
  }
}

// A reader from an offset reads the lines from there, every line end as a
// reader of those bytes alone would, by reads at offsets that leave the
// first reader where it was.
TEST(ReadsAtOffsets, ReaderFromAnOffsetGivesTheLinesFromThere) {
  constexpr std::size_t B = kReadBlockSize;
  using namespace std::string_literals;
  std::vector<std::string> inputs = {
      "first\r\nsecond\nthird\rfourth\0fifth\r\n\r\n\n\r\0last"s,
      "A\r\r\nB\n\rC\r\0D\r"s,
  };
  // Each line end across the end of the rest's first block.
  for (const std::string& end : {std::string("\n"), std::string("\r"), std::string("\r\n"),
                                std::string(1, '\0')}) {
    for (const std::size_t before : {B - 2, B - 1, B}) {
      inputs.push_back("skip" + end + patterned(before) + end + "b" + end + end + "c");
    }
  }
  for (const std::string& bytes : inputs) {
    // Where each line begins, and the offsets past the end.
    std::vector<std::size_t> offsets = {0};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      if (c == '\n' || c == '\r' || c == '\0') offsets.push_back(i + 1);
    }
    offsets.push_back(bytes.size() + 10);
    for (const std::size_t offset : offsets) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(bytes.substr(0, 40)) << " ("
                                      << bytes.size() << " bytes) from " << offset);
      const Lines expected = linesOf(offset < bytes.size() ? bytes.substr(offset) : "");
      MemoryFileSystem fs;
      fs.files[u"in"] = bytes;
      TextLineReader source = TextLineReader::openForReading(fs, u"in");
      const InputFile* file = fileAtOffsets(source);
      ASSERT_NE(file, nullptr);
      const std::u16string firstLine = source.readLine();
      TextLineReader rest = readerFrom(*file, offset);
      Lines lines;
      while (!rest.atEnd()) lines.push_back(rest.readLine());
      EXPECT_EQ(lines, expected);
      EXPECT_EQ(rest.linesRead(), static_cast<std::int64_t>(expected.size()));
      EXPECT_FALSE(rest.error());
      EXPECT_EQ(fs.bytesReadAtOffsets,
                static_cast<long long>(bytes.size() - std::min(offset, bytes.size())));
      // The first reader goes on where it was.
      Lines sourceLines = {firstLine};
      while (!source.atEnd()) sourceLines.push_back(source.readLine());
      EXPECT_EQ(sourceLines, linesOf(bytes));
    }
  }
}

// A read error ends the lines of the reader from an offset there and is
// its error.
TEST(ReadsAtOffsets, ReaderFromAnOffsetKeepsItsReadError) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "first\nsecond\nthird\n";
  fs.readLimit = 15;
  fs.readChunk = 1;
  TextLineReader source = TextLineReader::openForReading(fs, u"in");
  const InputFile* file = fileAtOffsets(source);
  ASSERT_NE(file, nullptr);
  TextLineReader rest = readerFrom(*file, 6);
  Lines lines;
  while (!rest.atEnd()) lines.push_back(rest.readLine());
  EXPECT_EQ(lines, (Lines{u"second", u"th"}));
  EXPECT_EQ(rest.error(), std::errc::io_error);
  EXPECT_FALSE(source.error());
}

}  // namespace
}  // namespace ostrafel
