#include "textio/text_line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_errors.h"
#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

// The lines that reading `bytes` with atEnd and readLine gives.
std::vector<std::u16string> linesOf(const std::string& bytes, std::size_t readChunk = 4096) {
  MemoryFileSystem fs;
  fs.files[u"in"] = bytes;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  EXPECT_TRUE(reader.isOpen());
  std::vector<std::u16string> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  EXPECT_EQ(reader.readLine(), u"");
  EXPECT_TRUE(reader.atEnd());
  return lines;
}

using Lines = std::vector<std::u16string>;

TEST(TextLineReader, EndsLinesAtLfCrCrLfZeroAndEndOfFile) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {std::string("1\r\n2\n3\r4"), {u"1", u"2", u"3", u"4"}},
      {std::string("A\r\r\nB"), {u"A", u"", u"B"}},
      {std::string("A\n\rB"), {u"A", u"", u"B"}},
      {std::string("A\0B\n", 4), {u"A", u"B"}},
      {std::string("A\r"), {u"A"}},
      {std::string("A\r\n"), {u"A"}},
      {std::string("A\n\n"), {u"A", u""}},
      {std::string("A\r\0B", 4), {u"A", u"", u"B"}},
      {std::string(""), {}},
      {std::string("\n"), {u""}},
      {std::string("\r\r"), {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(linesOf(c.bytes), c.lines);
    // The same with the file delivering one byte per read, so that every
    // line end straddles a block boundary.
    EXPECT_EQ(linesOf(c.bytes, 1), c.lines);
  }
}

// A read error ends the lines where it happens, as the end of the file
// would, and only `error` tells the two apart.
// The line-end cases above and a few across block ends: a reader over the
// bytes in memory gives the lines of a reader of the file.
TEST(TextLineReader, BytesInMemoryGiveTheLinesOfTheFile) {
  const std::string cases[] = {
      std::string("1\r\n2\n3\r4"), std::string("A\r\r\nB"),  std::string("A\n\rB"),
      std::string("A\0B\n", 4),    std::string("A\r"),         std::string("A\n\n"),
      std::string("A\r\0B", 4),    std::string(""),            std::string("\r\r"),
      std::string(kReadBlockSize - 1, 'x') + "\r\nnext\r" + std::string(kReadBlockSize, 'y') + "\n\nend",
  };
  for (const std::string& bytes : cases) {
    TextLineReader inMemory = TextLineReader::overBytes(bytes);
    Lines lines;
    while (!inMemory.atEnd()) lines.push_back(inMemory.readLine());
    EXPECT_EQ(lines, linesOf(bytes)) << bytes.size() << " bytes in memory";
  }
}

TEST(TextLineReader, ReadErrorEndsTheLinesAndIsKept) {
  struct Case {
    long long readLimit;
    std::size_t readChunk;
    Lines lines;
    bool failed;
  };
  const std::string bytes = "first\nsecond\nthird\n";
  const Case cases[] = {
      {0, 4096, {}, true},
      {8, 4096, {u"first", u"se"}, true},
      {8, 3, {u"first", u"se"}, true},
      {13, 1, {u"first", u"second"}, true},  // the line end came, the rest did not
      {static_cast<long long>(bytes.size()), 4096, {u"first", u"second", u"third"}, false},
      {-1, 4096, {u"first", u"second", u"third"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readLimit);
    MemoryFileSystem fs;
    fs.files[u"in"] = bytes;
    fs.readLimit = c.readLimit;
    fs.readChunk = c.readChunk;
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    ASSERT_TRUE(reader.isOpen());
    Lines lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    const int readsAtEnd = fs.reads;
    EXPECT_TRUE(reader.atEnd());
    if (c.failed) {
      EXPECT_EQ(fs.reads, readsAtEnd);  // nothing is read past an error
    }
    EXPECT_EQ(lines, c.lines);
    reader.close();
    EXPECT_EQ(reader.error() == std::errc::io_error, c.failed);
    EXPECT_EQ(static_cast<bool>(reader.error()), c.failed);
  }
}

TEST(TextLineReader, OpenFailureKeepsItsCause) {
  MemoryFileSystem fs;
  TextLineReader missing = TextLineReader::openForReading(fs, u"missing");
  EXPECT_FALSE(missing.isOpen());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(missing.atEnd());
}

TEST(TextLineReader, AtEndConsumesNothing) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "ab\rc\n";
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  EXPECT_FALSE(reader.atEnd());
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), u"ab");
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), u"c");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), u"");
  EXPECT_EQ(reader.readLine(), u"");
}

TEST(TextLineReader, EmptyFileYieldsNoLine) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "";
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  EXPECT_TRUE(reader.isOpen());
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), u"");
}

TEST(TextLineReader, LongLinesComeWholeAcrossBlocks) {
  std::string big;
  for (int i = 0; i < 10000; ++i) big.push_back(static_cast<char>('a' + i % 26));
  const std::u16string wide(big.begin(), big.end());
  EXPECT_EQ(linesOf(big + "\r\n" + big), (Lines{wide, wide}));
  // A CR as the last byte of a block, its LF the first of the next.
  const std::string edge = std::string(4095, 'x') + "\r\ny";
  EXPECT_EQ(linesOf(edge), (Lines{std::u16string(4095, u'x'), u"y"}));
  const std::string lone = std::string(4095, 'x') + "\ry";
  EXPECT_EQ(linesOf(lone), (Lines{std::u16string(4095, u'x'), u"y"}));
}

TEST(TextLineReader, ByteOrderMarkIsOrdinaryText) {
  EXPECT_EQ(linesOf("\xEF\xBB\xBF" "A"), (Lines{u"\u00EF\u00BB\u00BFA"}));
}

TEST(TextLineReader, DecodesEveryByteOneToOne) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (b != '\n' && b != '\r') bytes.push_back(static_cast<char>(b));
  }
  const Lines lines = linesOf(bytes);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), bytes.size());
  EXPECT_EQ(lines[0][0x80 - 3], u'\u20AC');   // 80 is the euro sign
  EXPECT_EQ(lines[0][0x81 - 3], u'\u0081');   // undefined in 1252, kept
  EXPECT_EQ(lines[0][0x9F - 3], u'\u0178');
  EXPECT_EQ(lines[0][0xE9 - 3], u'\u00E9');
}

TEST(TextLineReader, UndecodedLineAnswersAsTheDecodedOne) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "<Transform DEF=\"a\"\r\n\xE9t\xE9\n";
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  reader.readUndecodedLine();
  EXPECT_TRUE(reader.lineHolds("Transform DEF="));
  EXPECT_FALSE(reader.lineHolds("ifs"));
  EXPECT_EQ(reader.decodedLine(), u"<Transform DEF=\"a\"");
  reader.readUndecodedLine();
  EXPECT_EQ(reader.decodedLine(), u"\u00E9t\u00E9");
  EXPECT_TRUE(reader.atEnd());
}

TEST(TextLineReader, NotOpenYieldsNothingAndEnds) {
  MemoryFileSystem fs;
  fs.files[u"locked"] = "data\n";
  fs.unreadable.insert(u"locked");
  for (const char16_t* path : {u"missing", u"locked"}) {
    TextLineReader reader = TextLineReader::openForReading(fs, path);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), u"");
    reader.close();
    EXPECT_TRUE(reader.atEnd());
  }
}

// Every byte taken from the input reaches the watcher once, in order, and
// each line read tells where it begins; in a reader over bytes in memory
// too, whose block in hand is shown at once.
TEST(TextLineReader, WatchersSeeEveryByteAndLinesTellTheirOffsets) {
  struct Seen final : BlockWatcher {
    void blockRead(std::string_view bytes) override { text.append(bytes); }
    std::string text;
  };
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += std::string(static_cast<std::size_t>(i * 7 % 50), 'a') + (i % 3 == 0 ? "Transform" : "b") +
            (i % 5 == 0 ? "\r\n" : "\n");
  }
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{13}, std::size_t{4096}}) {
    SCOPED_TRACE(testing::Message() << "reads of " << chunk);
    MemoryFileSystem fs;
    fs.files[u"in"] = text;
    fs.readChunk = chunk;
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    Seen seen;
    reader.watchBlocks(&seen);
    int lines = 0;
    for (; !reader.atEnd(); ++lines) {
      reader.readUndecodedLine();
      const std::size_t length = reader.undecodedLine().size();
      const std::size_t at = static_cast<std::size_t>(reader.lineOffset());
      ASSERT_LE(at + length, text.size());
      EXPECT_EQ(at == 0 || text[at - 1] == '\n', true) << at;
      EXPECT_EQ(text.find_first_of("\r\n", at), at + length) << at;
    }
    EXPECT_EQ(lines, 300);
    EXPECT_EQ(seen.text, text);
  }
  TextLineReader over = TextLineReader::overBytes(text);
  Seen seen;
  over.watchBlocks(&seen);
  EXPECT_EQ(seen.text, text);
}

TEST(TextLineReader, ReadsInBlocksOfTheBufferSize) {
  MemoryFileSystem fs;
  fs.files[u"in"] = std::string(3 * kReadBlockSize, 'a');
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  EXPECT_EQ(reader.readLine().size(), 3 * kReadBlockSize);
  EXPECT_EQ(fs.reads, 4);  // three full blocks and the read that finds the end
}

// A memory file system whose files do not tell their size.
class UnsizedFileSystem : public MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override {
    std::unique_ptr<InputFile> file = MemoryFileSystem::openForReading(path, error);
    if (!file) return file;
    return std::make_unique<Unsized>(std::move(file));
  }

 private:
  class Unsized : public InputFile {
   public:
    explicit Unsized(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}
    std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
      return file_->read(buffer, size, error);
    }

   private:
    std::unique_ptr<InputFile> file_;
  };
};

// A file smaller than a block is read in blocks of its size, though of no
// less than kFileBufferSize; the number of reads of a file that grows after
// the open shows the block. Every line comes whole either way.
TEST(TextLineReader, FitsItsBlockToASmallFile) {
  struct Case {
    const char* what;
    std::size_t sizeAtOpen;
    std::size_t sizeRead;  // a multiple of the 16 bytes of a line
    bool sized;
    int reads;  // the last one finds the end
  };
  const Case cases[] = {
      {"a small file: blocks of kFileBufferSize", 1000, 3 * kFileBufferSize, true, 4},
      {"an empty file", 0, 10000, true, 4},
      {"a file between: blocks of its size", 5000, 20000, true, 5},
      {"a file of a whole block", kReadBlockSize, 2 * kReadBlockSize, true, 3},
      {"a file of unknown size: whole blocks", 1000, 2 * kReadBlockSize, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    UnsizedFileSystem unsized;
    MemoryFileSystem& fs = c.sized ? memory : unsized;
    fs.files[u"in"] = std::string(c.sizeAtOpen, 'a');
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    std::string grown;
    while (grown.size() < c.sizeRead) grown += "0123456789abcde\n";
    fs.files[u"in"] = grown;
    fs.reads = 0;
    std::size_t lines = 0;
    while (!reader.atEnd()) {
      EXPECT_EQ(reader.readLine(), u"0123456789abcde");
      ++lines;
    }
    EXPECT_EQ(lines, c.sizeRead / 16);
    EXPECT_EQ(fs.reads, c.reads);
    EXPECT_FALSE(reader.error());
  }
}

// The block interface gives every byte once, in order, from where the
// offset says: passing over a line end at a block's last byte, a CR, takes
// the LF that begins the next block with it, and a line set by the caller
// is the reader's line. Lines read one by one go on after it.
TEST(TextLineReader, BlocksGiveEveryByteOnceAndPassLineEnds) {
  constexpr std::size_t B = kReadBlockSize;
  for (const std::string& end : {std::string("\r\n"), std::string("\r\r"), std::string("\n\n"),
                                 std::string(1, '\0') + "\n"}) {
    const std::string bytes = std::string(B - 1, 'a') + end + "next\nlast";
    SCOPED_TRACE(testing::Message() << "line end " << static_cast<int>(end[0]) << " "
                                    << static_cast<int>(end[1]));
    MemoryFileSystem fs;
    fs.files[u"in"] = bytes;
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    const std::string_view first = reader.blockRest();
    ASSERT_EQ(first, bytes.substr(0, B));
    EXPECT_EQ(reader.blockRestOffset(), 0u);
    ASSERT_EQ(TextLineReader::lineEndIn(first), B - 1);
    reader.setLine(first.substr(0, B - 1), 0);
    reader.countLines(1);
    reader.passLineEndAt(B - 1);
    EXPECT_EQ(reader.undecodedLine(), std::string(B - 1, 'a'));
    EXPECT_EQ(reader.lineOffset(), 0u);
    EXPECT_EQ(reader.linesRead(), 1);
    // A CR LF is one line end; any other second byte begins a line.
    const std::size_t next = end == "\r\n" ? B + 1 : B;
    const std::string_view second = reader.blockRest();
    EXPECT_EQ(second, bytes.substr(next));
    EXPECT_EQ(reader.blockRestOffset(), next);
    EXPECT_EQ(TextLineReader::lineEndIn(second), second.find_first_of(std::string("\n\r\0", 3)));
    Lines lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    EXPECT_EQ(lines, end == "\r\n" ? (Lines{u"next", u"last"}) : (Lines{u"", u"next", u"last"}));
    EXPECT_EQ(reader.linesRead(), end == "\r\n" ? 3 : 4);
    EXPECT_TRUE(reader.blockRest().empty());
  }
  // passBlockRest takes the rest of the block, and the next one follows.
  MemoryFileSystem fs;
  fs.files[u"in"] = std::string(B + 10, 'b');
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  EXPECT_EQ(reader.blockRest().size(), B);
  reader.passBlockRest();
  EXPECT_EQ(reader.blockRest(), std::string(10, 'b'));
  EXPECT_EQ(reader.blockRestOffset(), B);
  EXPECT_EQ(TextLineReader::lineEndIn(reader.blockRest()), 10u);
}

// The file is given for reads at offsets while the reader has taken nothing
// from it: not once it asked whether it is at its end, read a line or ended
// its input, nor for a reader over bytes or one not open.
TEST(TextLineReader, GivesItsFileBeforeItsFirstReadOnly) {
  struct Case {
    const char* what;
    std::function<void(TextLineReader&)> before;
    bool gives;
  };
  const Case cases[] = {
      {"nothing read yet", [](TextLineReader&) {}, true},
      {"asked whether at its end", [](TextLineReader& r) { r.atEnd(); }, false},
      {"a line read", [](TextLineReader& r) { r.readLine(); }, false},
      {"the input ended", [](TextLineReader& r) { r.endInput({}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files[u"in"] = "first\nsecond\n";
    TextLineReader reader = TextLineReader::openForReading(fs, u"in");
    c.before(reader);
    EXPECT_EQ(reader.fileBeforeReading() != nullptr, c.gives);
  }
  EXPECT_EQ(TextLineReader().fileBeforeReading(), nullptr);
  MemoryFileSystem failing;
  failing.files[u"in"] = "first\n";
  failing.readLimit = 0;
  TextLineReader failed = TextLineReader::openForReading(failing, u"in");
  EXPECT_TRUE(failed.atEnd());
  EXPECT_TRUE(failed.error());
  EXPECT_EQ(failed.fileBeforeReading(), nullptr);
}

// endInput ends the input where the reader is, with the bytes it read and
// did not hand out: no line, no byte and no read follows, and error() gives
// the error passed.
TEST(TextLineReader, EndInputEndsTheInputWithTheErrorPassed) {
  const std::string bytes = "first\nsecond\nthird\n" + std::string(3 * kReadBlockSize, 'x') + "\n";
  for (const std::error_code passed : {std::error_code(), make_error_code(FileError::shrank),
                                       std::make_error_code(std::errc::io_error)}) {
    for (const int linesFirst : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << passed.message() << ", " << linesFirst << " lines first");
      MemoryFileSystem fs;
      fs.files[u"in"] = bytes;
      TextLineReader reader = TextLineReader::openForReading(fs, u"in");
      for (int i = 0; i < linesFirst; ++i) reader.readLine();
      reader.endInput(passed);
      const int reads = fs.reads;
      EXPECT_TRUE(reader.atEnd());
      EXPECT_EQ(reader.readLine(), u"");
      EXPECT_TRUE(reader.blockRest().empty());
      EXPECT_EQ(reader.fileBeforeReading(), nullptr);
      EXPECT_EQ(fs.reads, reads);
      EXPECT_EQ(reader.linesRead(), linesFirst);
      EXPECT_EQ(reader.error(), passed);
    }
  }
}

}  // namespace
}  // namespace ostrafel
