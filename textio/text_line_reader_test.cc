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

// The lines holding `pattern`, with their numbers from 1, found line by line
// with readUndecodedLine, and the number of lines.
struct Found {
  std::vector<std::pair<std::int64_t, std::string>> lines;
  std::int64_t count = 0;
};

Found lineByLine(const std::string& bytes, std::string_view pattern) {
  MemoryFileSystem fs;
  fs.files[u"in"] = bytes;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  Found found;
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    ++found.count;
    if (reader.lineHolds(pattern)) {
      found.lines.emplace_back(found.count, std::string(reader.undecodedLine()));
    }
  }
  EXPECT_EQ(reader.linesRead(), found.count);
  return found;
}

Found withReadLineWith(const std::string& bytes, std::string_view pattern, std::size_t chunk) {
  MemoryFileSystem fs;
  fs.files[u"in"] = bytes;
  fs.readChunk = chunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  Found found;
  while (reader.readLineWith(pattern)) {
    found.lines.emplace_back(reader.linesRead(), std::string(reader.undecodedLine()));
  }
  EXPECT_TRUE(reader.undecodedLine().empty());
  EXPECT_TRUE(reader.atEnd());
  found.count = reader.linesRead();
  return found;
}

TEST(TextLineReader, ReadLineWithGivesTheLinesAndNumbersOfTheLineByLineSearch) {
  const std::vector<std::string> pieces = {"Transform", "Trans", "form", "x", "\n", "\r",
                                           "\r\n", std::string(1, '\0'), std::string(700, 'y'),
                                           std::string(kReadBlockSize / 2, 'z')};
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    const Found expected = lineByLine(bytes, "Transform");
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}, kReadBlockSize - 1,
                              kReadBlockSize, kReadBlockSize + 1, static_cast<std::size_t>(-1)}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", reads of " << chunk << " bytes");
      const Found actual = withReadLineWith(bytes, "Transform", chunk);
      EXPECT_EQ(actual.count, expected.count);
      EXPECT_EQ(actual.lines, expected.lines);
    }
  }
}

// The block search gives the lines and line numbers of the line-by-line
// search: the pattern at every place of the vectors' strides, each kind of
// line end beside it, and stretches long enough that the byte counters of
// the vector form fill up (255 rounds) before they are added.
TEST(TextLineReader, TheBlockSearchAgreesWithTheLineByLineSearch) {
  const std::vector<std::string> ends = {"\n", "\r", "\r\n", std::string(1, '\0'), "\n\r", ""};
  std::vector<std::string> inputs;
  for (std::size_t offset = 0; offset < 70; ++offset) {
    for (const std::string& end : ends) {
      inputs.push_back(std::string(offset, 'a') + end + "Transform" + end + std::string(offset % 7, 'T') +
                       "Transfor" + end + "mTransform");
    }
  }
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
      bytes.append(random() % 9000, "ab\r\n"[random() % 4]);
      bytes += ends[random() % ends.size()];
      if (random() % 3 == 0) bytes += "Transform";
    }
    inputs.push_back(bytes);
  }
  // Long stretches with no line end, as in a file's long lines, of bytes
  // that are not line ends however small or large (TAB, VT, FF, 0x80, 0xFF),
  // with a line end or the pattern now and then.
  const std::string quiet = std::string("abT= m\t\v\f") + "\x80\xff";
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
      const std::size_t length = random() % 12000;
      for (std::size_t j = 0; j < length; ++j) bytes += quiet[random() % quiet.size()];
      bytes += ends[random() % ends.size()];
      if (random() % 3 == 0) bytes += "Transform";
    }
    inputs.push_back(bytes);
  }
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "input " << k);
    const Found expected = lineByLine(inputs[k], "Transform");
    const Found actual = withReadLineWith(inputs[k], "Transform", static_cast<std::size_t>(-1));
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.lines, expected.lines);
  }
}

// The pieces of one line, joined.
class JoinedPieces final : public LinePieces {
 public:
  void linePiece(std::string_view bytes) override {
    line.append(bytes);
    ++count;
  }
  std::string line;
  int count = 0;
};

// readLineWith with LinePieces: the lines that hold `pattern` whole or
// joined from their pieces. A line that came in pieces must be longer than
// `longest`.
Found withLinePieces(const std::string& bytes, std::string_view pattern, std::size_t chunk,
                     std::size_t longest) {
  MemoryFileSystem fs;
  fs.files[u"in"] = bytes;
  fs.readChunk = chunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  reader.setLongestGatheredLine(longest);
  Found found;
  for (;;) {
    JoinedPieces pieces;
    const TextLineReader::FoundLine came = reader.readLineWith(pattern, pieces);
    if (came == TextLineReader::FoundLine::none) break;
    if (came == TextLineReader::FoundLine::gathered) {
      EXPECT_EQ(pieces.count, 0);
      found.lines.emplace_back(reader.linesRead(), std::string(reader.undecodedLine()));
      continue;
    }
    EXPECT_GT(pieces.line.size(), longest);
    EXPECT_TRUE(reader.undecodedLine().empty());
    if (pieces.line.find(pattern) != std::string::npos) {
      found.lines.emplace_back(reader.linesRead(), pieces.line);
    }
  }
  EXPECT_TRUE(reader.atEnd());
  found.count = reader.linesRead();
  return found;
}

TEST(TextLineReader, ReadLineWithPiecesGivesTheLinesAndNumbersOfTheLineByLineSearch) {
  const std::vector<std::string> pieces = {"Transform", "Trans", "form", "x", "\n", "\r",
                                           "\r\n", std::string(1, '\0'), std::string(700, 'y'),
                                           std::string(3000, 'z')};
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    const Found expected = lineByLine(bytes, "Transform");
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{4096},
                              static_cast<std::size_t>(-1)}) {
      for (std::size_t longest : {std::size_t{0}, std::size_t{5}, std::size_t{1000}, kLongestGatheredLine}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", reads of " << chunk
                                        << " bytes, lines of more than " << longest << " in pieces");
        const Found actual = withLinePieces(bytes, "Transform", chunk, longest);
        EXPECT_EQ(actual.count, expected.count);
        EXPECT_EQ(actual.lines, expected.lines);
      }
    }
  }
}

// A line of three blocks comes in pieces of no more than a block, the first
// of them all that was gathered; a line of a block and less comes whole.
TEST(TextLineReader, GathersNoMoreThanTheLongestLine) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "Transform" + std::string(3 * kReadBlockSize, 'a') + "\nTransform" +
                    std::string(kReadBlockSize - 20, 'b') + "\n";
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  JoinedPieces pieces;
  EXPECT_EQ(reader.readLineWith("Transform", pieces), TextLineReader::FoundLine::handedToLongLines);
  EXPECT_EQ(pieces.line, "Transform" + std::string(3 * kReadBlockSize, 'a'));
  EXPECT_EQ(pieces.count, 4);
  JoinedPieces none;
  EXPECT_EQ(reader.readLineWith("Transform", none), TextLineReader::FoundLine::gathered);
  EXPECT_EQ(reader.undecodedLine(), "Transform" + std::string(kReadBlockSize - 20, 'b'));
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(reader.readLineWith("Transform", none), TextLineReader::FoundLine::none);
  EXPECT_EQ(reader.linesRead(), 2);
}

TEST(TextLineReader, CountsLineEndsAcrossTheBlockEnd) {
  // A CR as the block's last byte and an LF as the next block's first are
  // one line end; a CR and a CR are two.
  for (const std::string& end : {std::string("\r\n"), std::string("\r\r"), std::string("\n\r"),
                                 std::string("\n\n"), std::string(2, '\0')}) {
    for (std::size_t before = kReadBlockSize - 3; before <= kReadBlockSize + 1; ++before) {
      const std::string bytes = std::string(before, 'a') + end + "b\nTransform\nc";
      SCOPED_TRACE(testing::Message() << before << " bytes before " << static_cast<int>(end[0])
                                      << " " << static_cast<int>(end[1]));
      const Found expected = lineByLine(bytes, "Transform");
      const Found actual = withReadLineWith(bytes, "Transform", static_cast<std::size_t>(-1));
      EXPECT_EQ(actual.count, expected.count);
      EXPECT_EQ(actual.lines, expected.lines);
    }
  }
}

// Every byte taken from the input reaches the watcher once, in order, and
// each line found tells where it begins: whole, gathered across blocks, in
// pieces, or read one by one; in a reader over bytes in memory too.
TEST(TextLineReader, WatchersSeeEveryByteAndLinesTellTheirOffsets) {
  struct Pieces final : LinePieces {
    void linePiece(std::string_view bytes) override { length += bytes.size(); }
    std::size_t length = 0;
  };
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
    for (const std::size_t longest : {std::size_t{8}, kLongestGatheredLine}) {
      for (const bool byLines : {false, true}) {
        SCOPED_TRACE(testing::Message() << "reads of " << chunk << ", lines of " << longest
                                        << (byLines ? ", one by one" : ", searched"));
        MemoryFileSystem fs;
        fs.files[u"in"] = text;
        fs.readChunk = chunk;
        TextLineReader reader = TextLineReader::openForReading(fs, u"in");
        reader.setLongestGatheredLine(longest);
        Seen seen;
        reader.watchBlocks(&seen);
        int lines = 0;
        for (;; ++lines) {
          std::size_t length = 0;
          if (byLines) {
            if (reader.atEnd()) break;
            reader.readUndecodedLine();
            length = reader.undecodedLine().size();
          } else {
            Pieces pieces;
            const TextLineReader::FoundLine came = reader.readLineWith("Transform", pieces);
            if (came == TextLineReader::FoundLine::none) break;
            length = came == TextLineReader::FoundLine::handedToLongLines ? pieces.length : reader.undecodedLine().size();
          }
          const std::size_t at = static_cast<std::size_t>(reader.lineOffset());
          ASSERT_LE(at + length, text.size());
          EXPECT_EQ(at == 0 || text[at - 1] == '\n', true) << at;
          EXPECT_EQ(text.find_first_of("\r\n", at), at + length) << at;
        }
        // Lines that a block end cuts and that are too long to gather come
        // in pieces whether or not they hold the pattern.
        if (byLines || longest != 8) {
          EXPECT_EQ(lines, byLines ? 300 : 100);
        } else {
          EXPECT_GT(lines, 100);
        }
        EXPECT_EQ(seen.text, text);
      }
    }
  }
  // Over bytes: the block in hand is shown at once.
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

// Bytes that differ from those at most other offsets, so that bytes from the
// wrong place show; no line end among them.
std::string patterned(std::size_t size) {
  std::string bytes(size, 'a');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

// Up to `size` bytes from `offset` on by readAt, with its error.
std::string readAtOf(const TextLineReader& reader, std::uint64_t offset, std::size_t size,
                     std::error_code& error) {
  std::string bytes(size, '\0');
  bytes.resize(reader.readAt(offset, bytes.data(), size, error));
  return bytes;
}

// The reader reads at offsets before its first read only, and readAt
// changes nothing: its lines are still all of the file's.
TEST(TextLineReader, ReadsAtOffsetsBeforeItsFirstRead) {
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
    ASSERT_EQ(reader.readsAtOffsets(), c.readsAtOffsets);
    if (!c.readsAtOffsets) continue;
    for (const std::size_t at : {std::size_t{0}, std::size_t{5}, B, bytes.size() - 1}) {
      for (const std::size_t size : {std::size_t{1}, std::size_t{100}, bytes.size()}) {
        SCOPED_TRACE(testing::Message() << size << " bytes at " << at);
        std::error_code error;
        EXPECT_EQ(readAtOf(reader, at, size, error), bytes.substr(at, size));
        EXPECT_FALSE(error);
        EXPECT_TRUE(reader.readsAtOffsets());
      }
    }
    Lines lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    EXPECT_EQ(lines, linesOf(bytes));
    EXPECT_FALSE(reader.error());
  }
  // A reader over bytes in memory, and one not open, read at no offset.
  EXPECT_FALSE(TextLineReader::overBytes(bytes).readsAtOffsets());
  EXPECT_FALSE(TextLineReader().readsAtOffsets());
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

// readAt fills the whole size, whatever the file's reads bring, in reads of
// no more than 128 KiB; only the end or a read error, which it gives, cuts
// it short, and the reader's own error stays empty.
TEST(TextLineReader, ReadAtFillsTheSizeUnlessTheEndOrAnErrorComes) {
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
    std::error_code error;
    const std::size_t from =
        static_cast<std::size_t>(std::min<std::uint64_t>(c.offset, bytes.size()));
    EXPECT_EQ(readAtOf(reader, c.offset, c.size, error), bytes.substr(from, c.comes));
    EXPECT_EQ(error == std::errc::io_error, c.failed) << error.message();
    EXPECT_EQ(static_cast<bool>(error), c.failed);
    EXPECT_FALSE(reader.error());
    EXPECT_LE(fs.largestReadAt, 128u * 1024);
  }
}

// endInput ends the input where the reader is, with the bytes it read and
// did not hand out: no line, no byte and no read follows, and error() gives
// the error passed.
TEST(TextLineReader, EndInputEndsTheInputWithTheErrorPassed) {
  const std::string bytes = "first\nsecond\nthird\n" + patterned(3 * kReadBlockSize) + "\n";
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
      EXPECT_FALSE(reader.readLineWith("x"));
      EXPECT_FALSE(reader.readsAtOffsets());
      EXPECT_EQ(fs.reads, reads);
      EXPECT_EQ(reader.linesRead(), linesFirst);
      EXPECT_EQ(reader.error(), passed);
    }
  }
}

// A reader of the rest from an offset reads the lines from there, every
// line end as a reader of those bytes alone would, by reads at offsets that
// leave the first reader where it was.
TEST(TextLineReader, RestFromAnOffsetGivesTheLinesFromThere) {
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
      const std::u16string firstLine = source.readLine();
      TextLineReader rest = TextLineReader::restFrom(source, offset);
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

// A read error in the rest ends its lines there and is its error.
TEST(TextLineReader, RestFromAnOffsetKeepsItsReadError) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "first\nsecond\nthird\n";
  fs.readLimit = 15;
  fs.readChunk = 1;
  TextLineReader source = TextLineReader::openForReading(fs, u"in");
  TextLineReader rest = TextLineReader::restFrom(source, 6);
  Lines lines;
  while (!rest.atEnd()) lines.push_back(rest.readLine());
  EXPECT_EQ(lines, (Lines{u"second", u"th"}));
  EXPECT_EQ(rest.error(), std::errc::io_error);
  EXPECT_FALSE(source.error());
}

}  // namespace
}  // namespace ostrafel
