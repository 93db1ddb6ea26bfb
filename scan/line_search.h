// The scan's search for the lines that hold a pattern, in the blocks of a
// TextLineReader where they lie: the lines passed over are searched and
// their line ends counted a block at a time, and only the line found, where
// a block end cuts it, is gathered.
#ifndef OSTRAFEL_SCAN_LINE_SEARCH_H_
#define OSTRAFEL_SCAN_LINE_SEARCH_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "textio/byte_buffer.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

// Takes the bytes of a line too long to gather, piece by piece in their
// order (see LineSearch::readLineWith).
class LinePieces {
 public:
  virtual void linePiece(std::string_view bytes) = 0;

 protected:
  ~LinePieces() = default;
};

// The longest part of a line that readLineWith gathers when it is given
// LinePieces, unless the search is told otherwise: a longer line goes to
// them piece by piece instead.
inline constexpr std::size_t kLongestGatheredLine = kReadBlockSize;

// Searches the lines of `reader`, which it reads while it lives.
class LineSearch {
 public:
  explicit LineSearch(TextLineReader& reader, std::size_t longestGathered = kLongestGatheredLine)
      : reader_(reader), longestGathered_(longestGathered) {}
  LineSearch(const LineSearch&) = delete;
  LineSearch& operator=(const LineSearch&) = delete;

  // Passes over every line that does not hold `pattern` and stops after the
  // first line that does: the reader's undecodedLine then gives that whole
  // line, where it lies in the read block when it lies in one, and true;
  // linesRead counts the lines passed over and it. Only the part of a line
  // that the block end cuts is kept, until its end shows whether it holds
  // `pattern`. False, with an empty line, when no such line is left.
  // `pattern` is ASCII without line-end bytes; the answer is what lineHolds
  // would give line by line where ansiKeepsAscii holds.
  bool readLineWith(std::string_view pattern);

  // The same search, gathering no line longer than the longest gathered
  // line (kLongestGatheredLine unless the search was made with another): a
  // line cut by a block end whose gathered bytes would grow past that is
  // handed to `longLines` piece by piece instead, from its first byte to its
  // end, whether or not it holds `pattern`, and is then passed over; the
  // reader's lineOffset tells where it began. The answer tells which way the
  // line came.
  enum class FoundLine { none, gathered, handedToLongLines };
  FoundLine readLineWith(std::string_view pattern, LinePieces& longLines);

 private:
  // What findInBlocks found: no line with the pattern before the input's
  // end; a whole line with it, in the block; or a line that the block end
  // cuts, kept in line_, with the pattern or without it so far.
  enum class BlockFind { none, whole, cutWithPattern, cutWithout };

  // The search in two steps: findInBlocks searches whole blocks, and where
  // the line with a match, or one without a match so far, runs on past the
  // block end, followCutLine gathers it (or hands it to longLines) up to its
  // end.
  FoundLine searchLines(std::string_view pattern, LinePieces* longLines);
  BlockFind findInBlocks(std::string_view pattern);
  // The line around the match at `at` of `block`, the reader's blockRest:
  // handed out where it lies when it ends in the block, else kept.
  BlockFind takeLineAround(std::string_view block, std::size_t at);
  // In a block with no match: passes over its whole lines and keeps the
  // line that the block end cuts, if there is one (true).
  bool keepLineCutByBlockEnd(std::string_view block);
  // Keeps the bytes of `block` from `from` on, as the start of the line.
  void keepFrom(std::string_view block, std::size_t from);
  // Takes the rest of a cut line up to its end, which the input's end may
  // be; `found`: the bytes kept hold the pattern. The answer, or none where
  // the line does not hold it and the search goes on after it.
  std::optional<FoundLine> followCutLine(std::string_view pattern, LinePieces* longLines,
                                        bool found);
  // Appends a piece of a cut line to the bytes kept; `found` becomes true
  // when the line holds the pattern, which may begin in the bytes before.
  void gatherPiece(std::string_view piece, std::string_view pattern, bool& found);
  // At the end of a cut line: how it came, or none where it did not hold
  // the pattern (it is then dropped).
  std::optional<FoundLine> cutLineEnded(bool inPieces, bool found);

  TextLineReader& reader_;
  std::size_t longestGathered_;
  // The line that a block end cut, gathered; in a buffer of our own so that
  // a line too long for the memory left is std::bad_alloc in every build
  // (AddressSanitizer's operator new aborts instead).
  ByteBuffer line_;
  std::uint64_t lineOffset_ = 0;  // where the line kept in line_ begins
};

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_LINE_SEARCH_H_
