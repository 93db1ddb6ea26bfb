#include "scan/line_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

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
  LineSearch search(reader);
  Found found;
  while (search.readLineWith(pattern)) {
    found.lines.emplace_back(reader.linesRead(), std::string(reader.undecodedLine()));
  }
  EXPECT_TRUE(reader.undecodedLine().empty());
  EXPECT_TRUE(reader.atEnd());
  found.count = reader.linesRead();
  return found;
}

TEST(LineSearch, ReadLineWithGivesTheLinesAndNumbersOfTheLineByLineSearch) {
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
TEST(LineSearch, TheBlockSearchAgreesWithTheLineByLineSearch) {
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
  LineSearch search(reader, longest);
  Found found;
  for (;;) {
    JoinedPieces pieces;
    const LineSearch::FoundLine came = search.readLineWith(pattern, pieces);
    if (came == LineSearch::FoundLine::none) break;
    if (came == LineSearch::FoundLine::gathered) {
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

TEST(LineSearch, ReadLineWithPiecesGivesTheLinesAndNumbersOfTheLineByLineSearch) {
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
TEST(LineSearch, GathersNoMoreThanTheLongestLine) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "Transform" + std::string(3 * kReadBlockSize, 'a') + "\nTransform" +
                    std::string(kReadBlockSize - 20, 'b') + "\n";
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  LineSearch search(reader);
  JoinedPieces pieces;
  EXPECT_EQ(search.readLineWith("Transform", pieces), LineSearch::FoundLine::handedToLongLines);
  EXPECT_EQ(pieces.line, "Transform" + std::string(3 * kReadBlockSize, 'a'));
  EXPECT_EQ(pieces.count, 4);
  JoinedPieces none;
  EXPECT_EQ(search.readLineWith("Transform", none), LineSearch::FoundLine::gathered);
  EXPECT_EQ(reader.undecodedLine(), "Transform" + std::string(kReadBlockSize - 20, 'b'));
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(search.readLineWith("Transform", none), LineSearch::FoundLine::none);
  EXPECT_EQ(reader.linesRead(), 2);
}

TEST(LineSearch, CountsLineEndsAcrossTheBlockEnd) {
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

// Every byte taken from the input reaches the reader's watcher once, in
// order, and each line found tells where it begins: whole, gathered across
// blocks, or in pieces.
TEST(LineSearch, WatchersSeeEveryByteAndLinesTellTheirOffsets) {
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
      {
        SCOPED_TRACE(testing::Message() << "reads of " << chunk << ", lines of " << longest);
        MemoryFileSystem fs;
        fs.files[u"in"] = text;
        fs.readChunk = chunk;
        TextLineReader reader = TextLineReader::openForReading(fs, u"in");
        LineSearch search(reader, longest);
        Seen seen;
        reader.watchBlocks(&seen);
        int lines = 0;
        for (;; ++lines) {
          Pieces pieces;
          const LineSearch::FoundLine came = search.readLineWith("Transform", pieces);
          if (came == LineSearch::FoundLine::none) break;
          const std::size_t length = came == LineSearch::FoundLine::handedToLongLines
                                         ? pieces.length
                                         : reader.undecodedLine().size();
          const std::size_t at = static_cast<std::size_t>(reader.lineOffset());
          ASSERT_LE(at + length, text.size());
          EXPECT_EQ(at == 0 || text[at - 1] == '\n', true) << at;
          EXPECT_EQ(text.find_first_of("\r\n", at), at + length) << at;
        }
        // Lines that a block end cuts and that are too long to gather come
        // in pieces whether or not they hold the pattern.
        if (longest != 8) {
          EXPECT_EQ(lines, 100);
        } else {
          EXPECT_GT(lines, 100);
        }
        EXPECT_EQ(seen.text, text);
      }
    }
  }
}

// A reader whose input was ended (its rest read at offsets) gives the
// search no line and no read.
TEST(LineSearch, FindsNothingAfterTheInputEnded) {
  MemoryFileSystem fs;
  fs.files[u"in"] = "first\nTransform\n";
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  reader.endInput(std::error_code());
  LineSearch search(reader);
  EXPECT_FALSE(search.readLineWith("Transform"));
  EXPECT_EQ(fs.reads, 0);
  EXPECT_EQ(reader.linesRead(), 0);
}

}  // namespace
}  // namespace ostrafel
