// The line reader on arbitrary bytes, served in reads of a size that the
// input chooses: the lines must be exactly those of the plain model, so that
// joined with their ends they give the input back (a zero byte ends a line
// and is lost), whatever the reads' sizes and however often atEnd is asked;
// and the scan's search over the reader's blocks (LineSearch) finds the
// model's lines that hold a pattern.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "testing/reference/reference_model.h"
#include "text/code_page.h"
#include "scan/line_search.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_reader.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// Read sizes around the reader's block and the odd small ones at which a
// CR LF or a line falls across two reads.
constexpr std::size_t kReadSizes[] = {1,
                                      2,
                                      3,
                                      5,
                                      7,
                                      64,
                                      4095,
                                      4096,
                                      4097,
                                      ostrafel::kReadBlockSize - 1,
                                      ostrafel::kReadBlockSize,
                                      ostrafel::kReadBlockSize + 1,
                                      static_cast<std::size_t>(-1)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Byte 1: the read size (low four bits) and whether the bytes come after
  // a line that nearly fills one block (high four bits 12 to 15: one to four
  // bytes short of it), so that they meet the end of a whole block; such
  // inputs are read in large pieces only, to keep each run short. Byte 2:
  // when atEnd is asked.
  const std::size_t high = data[0] >> 4;
  const std::size_t padding = high >= 12 ? high - 11 : 0;
  const std::size_t chunkChoice = padding > 0 ? 6 + (data[0] & 0x0F) % 7 : data[0] & 0x0F;
  const std::uint8_t askPattern = data[1];
  ostrafel::MemoryFileSystem fs;
  std::string& input = fs.files[u"in.x3d"];
  input.reserve(size - 2 + (padding > 0 ? ostrafel::kReadBlockSize : 0));
  if (padding > 0) input.assign(ostrafel::kReadBlockSize - padding, 'x');
  input.append(reinterpret_cast<const char*>(data + 2), size - 2);
  fs.readChunk = kReadSizes[chunkChoice % std::size(kReadSizes)];
  ostrafel::TextLineReader reader = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  require(reader.isOpen(), "an existing file opens");

  // The patterns that lineHolds is asked for, with their wide forms.
  static const char* const kHeld[] = {"Transform DEF=", "ifs", "\"", "pointData"};
  static const std::vector<std::u16string> kHeldWide = [] {
    std::vector<std::u16string> wide;
    for (std::string_view pattern : kHeld) wide.emplace_back(pattern.begin(), pattern.end());
    return wide;
  }();

  const std::vector<ostrafel::ReferenceLine> expected = ostrafel::referenceLines(input);
  // The lines read so far, joined with their ends, are the input up to
  // `joined`: compared where they lie rather than put together.
  std::size_t joined = 0;
  std::string encoded;
  std::size_t n = 0;
  while (!reader.atEnd()) {
    // Extra calls of atEnd consume nothing.
    if (askPattern & (1u << (n % 8))) require(!reader.atEnd(), "atEnd answers the same twice");
    std::string_view bytes;
    if (n == 0 && padding > 0) {
      // The long first line of a padded input is taken as bytes: its
      // decoding is that of the other lines, a letter at a time, and would
      // cost most of the run.
      reader.readUndecodedLine();
      bytes = reader.undecodedLine();
    } else if (n % 2 == 0) {
      encoded.clear();
      ostrafel::encodeAnsi(reader.readLine(), encoded);
      bytes = encoded;
    } else {
      reader.readUndecodedLine();
      const std::u16string decoded = reader.decodedLine();
      encoded.clear();
      ostrafel::encodeAnsi(decoded, encoded);
      bytes = encoded;
      for (std::size_t k = 0; k < std::size(kHeld); ++k) {
        require(reader.lineHolds(kHeld[k]) == (decoded.find(kHeldWide[k]) != std::u16string::npos),
                "lineHolds agrees with a search in the decoded line");
      }
    }
    require(n < expected.size(), "no more lines than the model");
    require(bytes == expected[n].bytes, "each line is the model's line");
    require(std::memchr(bytes.data(), '\r', bytes.size()) == nullptr &&
                std::memchr(bytes.data(), '\n', bytes.size()) == nullptr &&
                std::memchr(bytes.data(), '\0', bytes.size()) == nullptr,
            "no line holds a line end");
    require(input.compare(joined, bytes.size(), bytes) == 0, "the line is the input's next bytes");
    joined += bytes.size();
    require(input.compare(joined, expected[n].end.size(), expected[n].end) == 0,
            "the line's end is the input's next bytes");
    joined += expected[n].end.size();
    ++n;
  }
  require(n == expected.size(), "as many lines as the model");
  require(reader.linesRead() == static_cast<std::int64_t>(n), "linesRead counts the lines");
  require(joined == input.size(), "the lines joined with their ends give the input");
  for (int i = 0; i < 3; ++i) {
    require(reader.readLine().empty(), "after the end every line is empty");
    require(reader.atEnd(), "after the end atEnd stays true");
  }
  reader.close();
  require(reader.atEnd() && reader.readLine().empty(), "a closed reader yields nothing");

  // The search for lines holding a pattern gives the model's lines that hold
  // it, with their numbers, and counts every line: with every line gathered
  // whole, or (chosen by the input's size) gathering no line longer than a
  // few bytes, so that a longer line cut by a block end comes in pieces,
  // which joined are the model's line.
  constexpr const char* kPatterns[] = {"Transform", "T", "ab", "DEF="};
  const std::string_view pattern = kPatterns[askPattern % std::size(kPatterns)];
  constexpr std::size_t kLongest[] = {0, 1, 7, 100};
  const std::size_t longestChoice = size % (std::size(kLongest) + 1);
  ostrafel::TextLineReader searching = ostrafel::TextLineReader::openForReading(fs, u"in.x3d");
  const std::size_t longest =
      longestChoice < std::size(kLongest) ? kLongest[longestChoice] : ostrafel::kLongestGatheredLine;
  ostrafel::LineSearch search(searching, longest);
  std::size_t next = 0;  // the model's next line to compare
  // The search stopped at line `number`: one of the model's, and none that
  // it passed over holds the pattern.
  const auto passedOverTo = [&](std::int64_t number) {
    require(number >= 1 && static_cast<std::size_t>(number) <= expected.size(),
            "a line found or in pieces is one of the model's");
    for (; next + 1 < static_cast<std::size_t>(number); ++next) {
      require(expected[next].bytes.find(pattern) == std::string::npos,
              "no line holding the pattern is passed over");
    }
  };
  if (longestChoice == std::size(kLongest)) {
    while (search.readLineWith(pattern)) {
      passedOverTo(searching.linesRead());
      require(searching.undecodedLine() == expected[next].bytes, "the found line is the model's");
      require(expected[next].bytes.find(pattern) != std::string::npos, "the found line holds it");
      ++next;
    }
  } else {
    struct Joined final : ostrafel::LinePieces {
      void linePiece(std::string_view bytes) override { line.append(bytes); }
      std::string line;
    };
    for (;;) {
      Joined joinedLine;
      const auto came = search.readLineWith(pattern, joinedLine);
      if (came == ostrafel::LineSearch::FoundLine::none) break;
      passedOverTo(searching.linesRead());
      if (came == ostrafel::LineSearch::FoundLine::gathered) {
        require(joinedLine.line.empty(), "a line found whole gives no pieces");
        require(searching.undecodedLine() == expected[next].bytes, "the found line is the model's");
        require(expected[next].bytes.find(pattern) != std::string::npos, "the found line holds it");
      } else {
        require(joinedLine.line == expected[next].bytes, "the pieces joined are the model's line");
        require(joinedLine.line.size() > longest, "only a line longer than the longest comes in pieces");
      }
      ++next;
    }
  }
  for (; next < expected.size(); ++next) {
    require(expected[next].bytes.find(pattern) == std::string::npos,
            "no line holding the pattern is left after the search ends");
  }
  require(searching.linesRead() == static_cast<std::int64_t>(expected.size()),
          "the search counts every line");
  require(searching.atEnd() && searching.undecodedLine().empty(), "the search ends at the end");
  return 0;
}
