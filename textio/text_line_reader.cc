#include "textio/text_line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/code_page.h"

namespace ostrafel {
namespace {

constexpr char kLineFeed = 0x0A;
constexpr char kCarriageReturn = 0x0D;

// True when one of the eight bytes of `w` is zero.
constexpr bool hasZeroByte(std::uint64_t w) {
  return ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL) != 0;
}

// Position of the first zero, LF or CR byte in [p, p + n), or n. Tests 32
// (SSE2) or eight bytes at a time: lines of geometry data run to thousands
// of bytes, and this search is most of the time a scan takes.
std::size_t findLineEnd(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
  const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
  const __m128i zeros = _mm_setzero_si128();
  // Bit k of the result is set when byte k of the 16 at `at` ends a line.
  const auto lineEndBits = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, lineFeeds), _mm_cmpeq_epi8(v, carriageReturns)),
        _mm_cmpeq_epi8(v, zeros));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
  };
  for (; i + 32 <= n; i += 32) {
    const std::uint32_t bits = lineEndBits(p + i) | (lineEndBits(p + i + 16) << 16);
    if (bits != 0) return i + static_cast<std::size_t>(std::countr_zero(bits));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (hasZeroByte(w) || hasZeroByte(w ^ 0x0A0A0A0A0A0A0A0AULL) ||
        hasZeroByte(w ^ 0x0D0D0D0D0D0D0D0DULL)) {
      break;
    }
  }
  for (; i < n; ++i) {
    if (p[i] == 0 || p[i] == kLineFeed || p[i] == kCarriageReturn) return i;
  }
  return n;
}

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

// The most that readAt asks the file for at once: the system copies the
// bytes of larger reads out of its cache more slowly (on Linux, 195 MB in
// reads of 512 KiB took 0.055 s, in reads of 128 KiB 0.037 s).
constexpr std::size_t kLargestRead = 128 * 1024;

// The system copies a read out of its cache about twice as fast (on Linux,
// 195 MB in 0.030 s against 0.060 s, and 0.1 s at an offset of 8) where the
// bytes land at the same offset in a 64-byte cache line as they lie in the
// file.
constexpr std::size_t kReadAlignment = 64;

// How many bytes past `at` a read from file offset `offset` lands best.
std::size_t alignmentGap(std::uint64_t offset, const char* at) {
  return static_cast<std::size_t>((offset - reinterpret_cast<std::uintptr_t>(at)) % kReadAlignment);
}

// The block for `file`: kReadBlockSize, or less for a file that holds less.
std::size_t blockSizeFor(const InputFile& file) {
  const std::optional<std::uint64_t> size = file.sizeHint();
  if (!size || *size >= kReadBlockSize) return kReadBlockSize;
  return std::max(static_cast<std::size_t>(*size), kFileBufferSize);
}

}  // namespace


TextLineReader::TextLineReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), blockSize_(blockSizeFor(*file_)) {}

namespace {
// The input of a reader over bytes in memory: they are its one block, so
// nothing is left to read from the file.
class NoMoreBytes final : public InputFile {
 public:
  std::size_t read(char*, std::size_t, std::error_code&) override { return 0; }
};
}  // namespace

TextLineReader TextLineReader::overBytes(std::string_view bytes) {
  TextLineReader reader(std::unique_ptr<InputFile>(new NoMoreBytes), 0);
  reader.block_ = bytes.data();
  reader.filled_ = bytes.size();
  return reader;
}

TextLineReader::TextLineReader(std::unique_ptr<InputFile> file, std::size_t blockSize)
    : file_(std::move(file)), blockSize_(blockSize) {}

std::size_t TextLineReader::readAlignmentGapAt(std::uint64_t offset, const char* out) {
  return alignmentGap(offset, out);
}

bool TextLineReader::readsAtOffsets() const {
  return file_ && fileBytes_ == 0 && !error_ && !ended_ && file_->readsAtOffsets();
}

std::size_t TextLineReader::readAt(std::uint64_t offset, char* out, std::size_t size,
                                   std::error_code& error) const {
  std::size_t given = 0;
  while (given < size && file_ && !error) {
    const std::size_t came =
        file_->readAt(offset + given, out + given, std::min(size - given, kLargestRead), error);
    if (came == 0) break;
    given += came;
  }
  return given;
}

void TextLineReader::endInput(std::error_code error) {
  ended_ = true;
  consumed_ = filled_;
  lineFeedMayFollow_ = false;
  if (error && !error_) error_ = error;
}

namespace {
// The rest of another reader's input, from an offset on, read at offsets.
class RestAtOffsets final : public InputFile {
 public:
  RestAtOffsets(const TextLineReader& source, std::uint64_t offset) : source_(source), offset_(offset) {}
  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    const std::size_t came = source_.readAt(offset_, buffer, size, error);
    offset_ += came;
    return came;
  }

 private:
  const TextLineReader& source_;
  std::uint64_t offset_;
};
}  // namespace

TextLineReader TextLineReader::restFrom(const TextLineReader& source, std::uint64_t offset) {
  return TextLineReader(std::unique_ptr<InputFile>(new RestAtOffsets(source, offset)), kReadBlockSize);
}

TextLineReader TextLineReader::reading(std::unique_ptr<InputFile> file) {
  return TextLineReader(std::move(file));
}

std::unique_ptr<InputFile> TextLineReader::releaseFile() {
  std::unique_ptr<InputFile> file = std::move(file_);
  close();
  return file;
}

void TextLineReader::watchBlocks(BlockWatcher* watcher) {
  watcher_ = watcher;
  if (watcher_ != nullptr && consumed_ < filled_) {
    watcher_->blockRead(std::string_view(block_ + consumed_, filled_ - consumed_));
  }
}

TextLineReader TextLineReader::openForReading(FileSystem& fileSystem, const std::u16string& path) {
  std::error_code error;
  auto file = fileSystem.openForReading(path, error);
  if (!file) return TextLineReader(error);
  return TextLineReader(std::move(file));
}

// Fetches the next block when every byte of the last one has been handed out.
// False when no byte is left, or after a read error: nothing is read past
// it.
bool TextLineReader::refill() {
  while (consumed_ >= filled_) {
    if (!file_ || error_ || ended_) return false;
    // The block is made at the first read that needs it: a caller that reads
    // only at offsets never does.
    if (!buffer_ && blockSize_ > 0) buffer_.reset(new char[blockSize_ + kReadAlignment]);
    char* const into = buffer_.get() + alignmentGap(fileBytes_, buffer_.get());
    filled_ = file_->read(into, blockSize_, error_);
    blockOffset_ = fileBytes_;
    fileBytes_ += filled_;
    block_ = into;
    consumed_ = 0;
    if (filled_ == 0) return false;
    if (watcher_ != nullptr) watcher_->blockRead(std::string_view(block_, filled_));
    if (lineFeedMayFollow_) {
      lineFeedMayFollow_ = false;
      if (block_[0] == kLineFeed) consumed_ = 1;
    }
  }
  return true;
}

// Hands out the line end at `end` of the block: after a CR, an LF belongs to
// the same line end, anything else stays for the next line.
void TextLineReader::endLineAt(std::size_t end) {
  consumed_ = end + 1;
  if (block_[end] != kCarriageReturn) return;
  if (consumed_ < filled_) {
    if (block_[consumed_] == kLineFeed) ++consumed_;
  } else {
    lineFeedMayFollow_ = true;
  }
}

bool TextLineReader::atEnd() { return !refill(); }

void TextLineReader::readUndecodedLine() {
  line_.clear();
  lineView_ = std::string_view();
  if (!refill()) return;
  ++linesRead_;
  lineOffset_ = blockOffset_ + consumed_;
  // A line that ends in the block is handed out where it lies; only one
  // that runs on into the next block is gathered.
  const char* first = block_ + consumed_;
  const std::size_t firstEnd = findLineEnd(first, filled_ - consumed_);
  if (firstEnd < filled_ - consumed_) {
    lineView_ = std::string_view(first, firstEnd);
    endLineAt(consumed_ + firstEnd);
    return;
  }
  line_.append(first, firstEnd);
  consumed_ = filled_;
  while (refill()) {
    const char* block = block_ + consumed_;
    const std::size_t available = filled_ - consumed_;
    const std::size_t end = findLineEnd(block, available);
    line_.append(block, end);
    if (end == available) {
      consumed_ = filled_;
      continue;
    }
    endLineAt(consumed_ + end);
    break;
  }
  lineView_ = line_.view();
}

void TextLineReader::skipLine() {
  if (!refill()) return;
  ++linesRead_;
  do {
    const std::size_t available = filled_ - consumed_;
    const std::size_t end = findLineEnd(block_ + consumed_, available);
    if (end == available) {
      consumed_ = filled_;
      continue;
    }
    endLineAt(consumed_ + end);
    return;
  } while (refill());
}

bool TextLineReader::readLineWith(std::string_view pattern) {
  return searchLines(pattern, nullptr) != FoundLine::none;
}

TextLineReader::FoundLine TextLineReader::readLineWith(std::string_view pattern,
                                                      LinePieces& longLines) {
  return searchLines(pattern, &longLines);
}

TextLineReader::FoundLine TextLineReader::searchLines(std::string_view pattern,
                                                     LinePieces* longLines) {
  line_.clear();
  lineView_ = std::string_view();
  for (;;) {
    const BlockFind find = findInBlocks(pattern);
    if (find == BlockFind::none) return FoundLine::none;
    if (find == BlockFind::whole) return FoundLine::gathered;
    const std::optional<FoundLine> came =
        followCutLine(pattern, longLines, find == BlockFind::cutWithPattern);
    if (came) return *came;
  }
}

TextLineReader::BlockFind TextLineReader::findInBlocks(std::string_view pattern) {
  while (refill()) {
    const std::size_t start = consumed_;
    std::size_t lineEnds = 0;
    const std::size_t at =
        start + findBytesCountingLineEnds(block_ + start, filled_ - start, pattern, lineEnds);
    // The lines before the match, or before the block end, are counted.
    linesRead_ += static_cast<std::int64_t>(lineEnds);
    if (at < filled_) return takeLineAround(at);
    if (keepLineCutByBlockEnd()) return BlockFind::cutWithout;
  }
  return BlockFind::none;
}

TextLineReader::BlockFind TextLineReader::takeLineAround(std::size_t at) {
  const std::size_t start = consumed_;
  const std::size_t before = findLastLineEnd(block_ + start, at - start);
  const std::size_t lineStart = before == at - start ? start : start + before + 1;
  const std::size_t end = at + findLineEnd(block_ + at, filled_ - at);
  if (end == filled_) {
    keepFrom(lineStart);
    return BlockFind::cutWithPattern;
  }
  ++linesRead_;
  lineOffset_ = blockOffset_ + lineStart;
  lineView_ = std::string_view(block_ + lineStart, end - lineStart);
  endLineAt(end);
  return BlockFind::whole;
}

bool TextLineReader::keepLineCutByBlockEnd() {
  const std::size_t start = consumed_;
  const std::size_t last = findLastLineEnd(block_ + start, filled_ - start);
  if (last != filled_ - start) endLineAt(start + last);
  if (consumed_ >= filled_) return false;
  keepFrom(consumed_);
  return true;
}

void TextLineReader::keepFrom(std::size_t from) {
  lineOffset_ = blockOffset_ + from;
  line_.clear();
  line_.append(block_ + from, filled_ - from);
  consumed_ = filled_;
}

std::optional<TextLineReader::FoundLine> TextLineReader::followCutLine(std::string_view pattern,
                                                                      LinePieces* longLines,
                                                                      bool found) {
  bool inPieces = false;
  while (refill()) {
    const std::size_t end = consumed_ + findLineEnd(block_ + consumed_, filled_ - consumed_);
    const std::string_view piece(block_ + consumed_, end - consumed_);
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
    if (end == filled_) {
      consumed_ = filled_;
      continue;
    }
    endLineAt(end);
    return cutLineEnded(inPieces, found);
  }
  // The input ends; so does the line.
  return cutLineEnded(inPieces, found).value_or(FoundLine::none);
}

void TextLineReader::gatherPiece(std::string_view piece, std::string_view pattern, bool& found) {
  const std::size_t kept = line_.size();
  line_.append(piece);
  if (found) return;
  // The pattern may begin in the bytes kept before the piece.
  const std::size_t from = kept >= pattern.size() ? kept - pattern.size() + 1 : 0;
  found = findBytes(line_.data() + from, line_.size() - from, pattern) < line_.size() - from;
}

std::optional<TextLineReader::FoundLine> TextLineReader::cutLineEnded(bool inPieces, bool found) {
  ++linesRead_;
  if (inPieces) return FoundLine::handedToLongLines;
  if (found) {
    lineView_ = line_.view();
    return FoundLine::gathered;
  }
  line_.clear();
  return std::nullopt;
}

bool TextLineReader::lineHolds(std::string_view ascii) const {
  if (ansiKeepsAscii()) return lineView_.find(ascii) != std::string_view::npos;
  // Under a double-byte code page the bytes of an ASCII text may be the
  // trail bytes of other characters: search the decoded text instead.
  const std::u16string wanted(ascii.begin(), ascii.end());
  return decodedLine().find(wanted) != std::u16string::npos;
}

std::u16string TextLineReader::decodedLine() const { return decodeAnsi(lineView_); }

std::u16string TextLineReader::readLine() {
  readUndecodedLine();
  return decodedLine();
}

void TextLineReader::close() {
  file_.reset();
  buffer_.reset();
  block_ = nullptr;
  filled_ = consumed_ = 0;
  lineFeedMayFollow_ = false;
  line_ = ByteBuffer();
  lineView_ = std::string_view();
  // error_ stays: the caller asks for it after the close.
}

}  // namespace ostrafel
