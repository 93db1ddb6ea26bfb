// The words that the scan and its facts look for in a line that holds
// "Transform", in one form for both ways a line comes: whole
// (lineWordsOf), or in pieces because it is too long to gather
// (LineSearch::readLineWith with LinePieces, LineWordsFinder), of which
// no more than a few bytes across each piece's start is kept.
#ifndef OSTRAFEL_SCAN_LINE_WORDS_H_
#define OSTRAFEL_SCAN_LINE_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrafel {

// The rule that makes a line a record's, in one place for every form of the
// scan: it holds "Transform DEF=" and no "ifs" (which marks the transform of
// a mesh).
constexpr bool opensRecord(bool transformDef, bool ifs) { return transformDef && !ifs; }

// Which words a line holds, and where the first "Transform DEF=" stands.
// "pointData" counts only in a line with "ifs", the only place where it
// matters.
struct LineWords {
  std::int64_t namedAt = -1;  // where "Transform DEF=" first begins, from 0; -1 for none
  bool transform = false;     // "Transform"
  bool closing = false;       // "</Transform"
  bool opening = false;       // "<Transform"
  bool mesh = false;          // "ifs"
  bool pointData = false;     // "pointData"
  bool selfClosed = false;    // ends in "/>", perhaps followed by spaces and tabs
  // A Transform line as Blender's exporter writes it (blenderTransformLine).
  bool blenderLine = false;
  // Some of the line lies in a comment or CDATA section (HiddenStretches),
  // where Blender's exporter writes no Transform: set by the scan.
  bool hidden = false;

  bool named() const { return namedAt >= 0; }  // "Transform DEF="
  bool accepted() const { return opensRecord(named(), mesh); }
  bool operator==(const LineWords&) const = default;
};

// Whether a line that opens a Transform is one that Blender's exporter
// writes: spaces and tabs at most (after a UTF-8 byte-order mark, which is
// no text of the line), "<Transform DEF=" and a double-quoted name ending
// in "_TRANSFORM", nothing after it but spaces and tabs.
bool blenderTransformLine(std::string_view line);
// Whether an attribute line is Blender's for attribute `name`: after spaces
// and tabs, name + "=\"", words one space apart (no comma or tab), and the
// closing quote last.
bool blenderAttributeLine(std::string_view line, std::string_view name);

// The words of a whole line, from its bytes, where ansiKeepsAscii holds:
// one pass over the line for "Transform" and "ifs", then the end and the
// equals signs.
LineWords lineWordsOf(std::string_view line);

// Finds the words of a line as its pieces come, in their order: each word not
// found yet is looked for in the piece and across the piece's start, in the
// last bytes of the pieces before it. Also where "Transform DEF=" first
// stands and the first double quote after it, which is where a DEF name
// begins, and whether the line begins with "<Transform DEF=\"" after spaces
// and tabs (and a byte-order mark), the name's closing quote and the line's
// end, which tell a line in Blender's layout. On the line's bytes: it
// answers as a search of the decoded line would where ansiKeepsAscii holds.
class LineWordsFinder {
 public:
  // Bytes kept of the pieces before: more than the longest word less one.
  static constexpr std::size_t kKept = 16;

  void add(std::string_view piece);
  LineWords words() const;
  // The bytes of the line so far.
  std::uint64_t length() const { return length_; }
  // The bytes of the line so far up to its last one that is neither a space
  // nor a tab.
  std::uint64_t lengthBeforeBlanks() const { return static_cast<std::uint64_t>(lastMarkAt_ + 1); }
  // The line holds "ifs".
  bool mesh() const { return found_[kMesh]; }
  // Where the first "Transform DEF=" begins, counted from 0; -1 for none.
  std::int64_t namedAt() const { return at_[kNamed]; }
  // Where the first double quote after it stands; -1 for none so far.
  std::int64_t quoteAt() const { return quoteAt_; }
  // The line is not one of Blender's Transform lines, whatever follows:
  // its first bytes but a byte-order mark, spaces and tabs are not
  // "<Transform DEF=\"", or a byte other than a space or a tab follows the
  // name's closing quote.
  bool outOfLayout() const;
  // The last bytes of the line before the piece added last (at most kKept):
  // a word found across that piece's start begins in them.
  std::string_view keptBefore() const { return std::string_view(keptBefore_, keptBeforeSize_); }

 private:
  enum Word { kTransform, kClosing, kOpening, kNamed, kMesh, kPointData, kWordCount };
  // The bytes kept of the line's end: "_TRANSFORM\"".
  static constexpr std::size_t kTail = 11;
  void findLead(std::string_view piece);
  void findQuoteFrom(std::int64_t from, std::int64_t& quoteAt, std::string_view piece) const;
  void keepTail(std::string_view piece);

  bool found_[kWordCount] = {};
  std::int64_t at_[kWordCount] = {-1, -1, -1, -1, -1, -1};
  std::int64_t quoteAt_ = -1;
  // What the line's first bytes have been so far: a UTF-8 byte-order mark
  // or its start, spaces and tabs, the start of "<Transform DEF=\"" (all of
  // it at `done`) or another byte; how many bytes of the mark or of the
  // opening they matched; where the name after the opening begins (-1
  // until it does), and the first double quote from there.
  enum class Lead { mark, blanks, opening, done, failed };
  Lead lead_ = Lead::mark;
  std::size_t leadMatched_ = 0;
  std::int64_t blenderNameAt_ = -1;
  std::int64_t blenderQuoteAt_ = -1;
  std::uint64_t length_ = 0;
  char kept_[kKept] = {};
  std::size_t keptSize_ = 0;
  char keptBefore_[kKept] = {};
  std::size_t keptBeforeSize_ = 0;
  // The line's last bytes up to its last byte that is neither a space nor a
  // tab (at most kTail), and where that byte stands; -1 for none.
  char tail_[kTail] = {};
  std::size_t tailSize_ = 0;
  std::int64_t lastMarkAt_ = -1;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_LINE_WORDS_H_
