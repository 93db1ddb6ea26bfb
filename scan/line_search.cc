#include "scan/line_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrafel {
namespace {

constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;

// Position of the last zero, LF or CR byte in [p, p + n), or n when there is
// none: the end of the last whole line in a block.
std::size_t findLastLineEnd(const char* p, std::size_t n) {
  std::size_t i = n;
#if defined(__SSE2__)
  const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
  const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
  const __m128i zeros = _mm_setzero_si128();
  for (; i >= 16; i -= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 16));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, lineFeeds), _mm_cmpeq_epi8(v, carriageReturns)),
        _mm_cmpeq_epi8(v, zeros));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
    if (bits != 0) return i - 16 + static_cast<std::size_t>(31 - std::countl_zero(bits));
  }
#endif
  while (i > 0) {
    --i;
    if (p[i] == 0 || p[i] == kLineFeed || p[i] == kCarriageReturn) return i;
  }
  return n;
}

// Position of the first `pattern` in [p, p + n), or n. With SSE2, 16
// places at a time are tested for the pattern's first and last byte, and
// only where both match are the bytes between compared: in X3D text the
// pair ("T" and "=" 13 bytes apart) is rare, a single "T" is not.
std::size_t findBytes(const char* p, std::size_t n, std::string_view pattern) {
  const std::size_t m = pattern.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  if (m >= 2) {
    const __m128i first = _mm_set1_epi8(pattern.front());
    const __m128i last = _mm_set1_epi8(pattern.back());
    for (; i + m - 1 + 16 <= n; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
      auto bits = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
      while (bits != 0) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
        if (std::memcmp(p + at + 1, pattern.data() + 1, m - 2) == 0) return at;
        bits &= bits - 1;
      }
    }
  }
#endif
  const std::size_t at = std::string_view(p + i, n - i).find(pattern);
  return at == std::string_view::npos ? n : i + at;
}

// Line ends in [p + from, p + to), where a byte before p + from, if any, is
// at p + from - 1: one by one, for the few bytes around a match.
std::size_t countLineEndsBetween(const char* p, std::size_t from, std::size_t to) {
  std::size_t count = 0;
  for (std::size_t k = from; k < to; ++k) {
    const char c = p[k];
    if (c == 0 || c == kCarriageReturn ||
        (c == kLineFeed && (k == 0 || p[k - 1] != kCarriageReturn))) {
      ++count;
    }
  }
  return count;
}

// The plain form of findBytesCountingLineEnds, and the tail of the others.
std::size_t findBytesCountingLineEndsFrom(const char* p, std::size_t n, std::string_view pattern,
                                          std::size_t i, std::size_t count,
                                          std::size_t& lineEnds) {
  const std::size_t found = std::string_view(p + i, n - i).find(pattern);
  const std::size_t at = found == std::string_view::npos ? n : i + found;
  lineEnds = count + countLineEndsBetween(p, i, at);
  return at;
}

#if defined(__SSE2__)
// findBytesCountingLineEnds 16 places at a time.
std::size_t findBytesCountingLineEndsSse2(const char* p, std::size_t n, std::string_view pattern,
                                          std::size_t& lineEnds) {
  const std::size_t m = pattern.size();
  std::size_t count = 0;
  std::size_t i = 0;
  if (m >= 2 && n >= m) {
    if (std::memcmp(p, pattern.data(), m) == 0) {
      lineEnds = 0;
      return 0;
    }
    count = countLineEndsBetween(p, 0, 1);
    i = 1;
    const __m128i first = _mm_set1_epi8(pattern.front());
    const __m128i last = _mm_set1_epi8(pattern.back());
    const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
    const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
    const __m128i zeros = _mm_setzero_si128();
    while (i + m - 1 + 16 <= n) {
      __m128i counters = _mm_setzero_si128();
      for (int round = 0; round < 255 && i + m - 1 + 16 <= n; ++round, i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
        auto bits = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, first), _mm_cmpeq_epi8(w, last))));
        while (bits != 0) {
          const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
          if (std::memcmp(p + at + 1, pattern.data() + 1, m - 2) == 0) {
            const __m128i sums = _mm_sad_epu8(counters, zeros);
            count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                     static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
            lineEnds = count + countLineEndsBetween(p, i, at);
            return at;
          }
          bits &= bits - 1;
        }
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
        const __m128i ends = _mm_or_si128(
            _mm_andnot_si128(_mm_cmpeq_epi8(before, carriageReturns), _mm_cmpeq_epi8(v, lineFeeds)),
            _mm_or_si128(_mm_cmpeq_epi8(v, carriageReturns), _mm_cmpeq_epi8(v, zeros)));
        counters = _mm_sub_epi8(counters, ends);  // each match is -1
      }
      const __m128i sums = _mm_sad_epu8(counters, zeros);
      count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
  }
  return findBytesCountingLineEndsFrom(p, n, pattern, i, count, lineEnds);
}
#endif

// findBytes and a count of the line ends in one pass: the position of the first
// `pattern` in [p, p + n), or n, and in `lineEnds` the number of line ends
// before it. The scan passes over nearly every byte of a file here, so the
// block is read once for both.
std::size_t findBytesCountingLineEnds(const char* p, std::size_t n, std::string_view pattern,
                                      std::size_t& lineEnds) {
#if defined(__SSE2__)
  return findBytesCountingLineEndsSse2(p, n, pattern, lineEnds);
#else
  return findBytesCountingLineEndsFrom(p, n, pattern, 0, 0, lineEnds);
#endif
}

}  // namespace

bool LineSearch::readLineWith(std::string_view pattern) {
  return searchLines(pattern, nullptr) != FoundLine::none;
}

LineSearch::FoundLine LineSearch::readLineWith(std::string_view pattern, LinePieces& longLines) {
  return searchLines(pattern, &longLines);
}

LineSearch::FoundLine LineSearch::searchLines(std::string_view pattern, LinePieces* longLines) {
  line_.clear();
  reader_.setLine(std::string_view(), reader_.lineOffset());
  for (;;) {
    const BlockFind find = findInBlocks(pattern);
    if (find == BlockFind::none) return FoundLine::none;
    if (find == BlockFind::whole) return FoundLine::gathered;
    const std::optional<FoundLine> came =
        followCutLine(pattern, longLines, find == BlockFind::cutWithPattern);
    if (came) return *came;
  }
}

LineSearch::BlockFind LineSearch::findInBlocks(std::string_view pattern) {
  for (;;) {
    const std::string_view block = reader_.blockRest();
    if (block.empty()) return BlockFind::none;
    std::size_t lineEnds = 0;
    const std::size_t at = findBytesCountingLineEnds(block.data(), block.size(), pattern, lineEnds);
    // The lines before the match, or before the block end, are counted.
    reader_.countLines(static_cast<std::int64_t>(lineEnds));
    if (at < block.size()) return takeLineAround(block, at);
    if (keepLineCutByBlockEnd(block)) return BlockFind::cutWithout;
  }
}

LineSearch::BlockFind LineSearch::takeLineAround(std::string_view block, std::size_t at) {
  const std::size_t before = findLastLineEnd(block.data(), at);
  const std::size_t lineStart = before == at ? 0 : before + 1;
  const std::size_t end = at + TextLineReader::lineEndIn(block.substr(at));
  if (end == block.size()) {
    keepFrom(block, lineStart);
    return BlockFind::cutWithPattern;
  }
  reader_.countLines(1);
  reader_.setLine(block.substr(lineStart, end - lineStart), reader_.blockRestOffset() + lineStart);
  reader_.passLineEndAt(end);
  return BlockFind::whole;
}

bool LineSearch::keepLineCutByBlockEnd(std::string_view block) {
  // No line end follows the last one, so that the line after it, if any,
  // runs to the block end.
  const std::size_t last = findLastLineEnd(block.data(), block.size());
  const std::size_t from = last == block.size() ? 0 : last + 1;
  if (from == block.size()) {
    reader_.passLineEndAt(last);
    return false;
  }
  keepFrom(block, from);
  return true;
}

void LineSearch::keepFrom(std::string_view block, std::size_t from) {
  lineOffset_ = reader_.blockRestOffset() + from;
  line_.clear();
  line_.append(block.substr(from));
  reader_.passBlockRest();
}

std::optional<LineSearch::FoundLine> LineSearch::followCutLine(std::string_view pattern,
                                                              LinePieces* longLines, bool found) {
  bool inPieces = false;
  for (;;) {
    const std::string_view block = reader_.blockRest();
    if (block.empty()) break;
    const std::size_t end = TextLineReader::lineEndIn(block);
    const std::string_view piece = block.substr(0, end);
    if (!inPieces && longLines != nullptr && line_.size() + piece.size() > longestGathered_) {
      // Too long to keep: what is kept goes first, then every further piece.
      inPieces = true;
      longLines->linePiece(line_.view());
      line_.clear();
    }
    if (inPieces) {
      longLines->linePiece(piece);
    } else {
      gatherPiece(piece, pattern, found);
    }
    if (end == block.size()) {
      reader_.passBlockRest();
      continue;
    }
    reader_.passLineEndAt(end);
    return cutLineEnded(inPieces, found);
  }
  // The input ends; so does the line.
  return cutLineEnded(inPieces, found).value_or(FoundLine::none);
}

void LineSearch::gatherPiece(std::string_view piece, std::string_view pattern, bool& found) {
  const std::size_t kept = line_.size();
  line_.append(piece);
  if (found) return;
  // The pattern may begin in the bytes kept before the piece.
  const std::size_t from = kept >= pattern.size() ? kept - pattern.size() + 1 : 0;
  found = findBytes(line_.data() + from, line_.size() - from, pattern) < line_.size() - from;
}

std::optional<LineSearch::FoundLine> LineSearch::cutLineEnded(bool inPieces, bool found) {
  reader_.countLines(1);
  if (inPieces) {
    reader_.setLine(std::string_view(), lineOffset_);
    return FoundLine::handedToLongLines;
  }
  if (found) {
    reader_.setLine(line_.view(), lineOffset_);
    return FoundLine::gathered;
  }
  line_.clear();
  return std::nullopt;
}

}  // namespace ostrafel
