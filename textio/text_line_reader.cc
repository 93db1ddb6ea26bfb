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

const InputFile* TextLineReader::fileBeforeReading() const {
  return file_ && fileBytes_ == 0 && !error_ && !ended_ ? file_.get() : nullptr;
}

void TextLineReader::endInput(std::error_code error) {
  ended_ = true;
  consumed_ = filled_;
  lineFeedMayFollow_ = false;
  if (error && !error_) error_ = error;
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
    char* const into = buffer_.get() + readAlignmentGap(fileBytes_, buffer_.get());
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

std::size_t TextLineReader::lineEndIn(std::string_view bytes) {
  return findLineEnd(bytes.data(), bytes.size());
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
