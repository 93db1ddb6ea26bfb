#include "textio/text_line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/code_page.h"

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

}  // namespace

TextLineReader::TextLineReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(new char[readBlockSize]) {}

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
  if (consumed_ < filled_) return true;
  if (!file_ || error_) return false;
  filled_ = file_->read(buffer_.get(), readBlockSize, error_);
  consumed_ = 0;
  return filled_ > 0;
}

bool TextLineReader::atEnd() { return !refill(); }

void TextLineReader::readUndecodedLine() {
  line_.clear();
  while (refill()) {
    const char* block = buffer_.get() + consumed_;
    const std::size_t available = filled_ - consumed_;
    const std::size_t end = findLineEnd(block, available);
    line_.append(block, end);
    if (end == available) {
      consumed_ = filled_;
      continue;
    }
    consumed_ += end + 1;
    // After a CR, one more byte is taken: LF belongs to the same line end,
    // anything else stays for the next line.
    if (block[end] == kCarriageReturn && refill() && buffer_[consumed_] == kLineFeed) {
      ++consumed_;
    }
    return;
  }
}

bool TextLineReader::lineHolds(std::string_view ascii) const {
  if (ansiKeepsAscii()) return std::string_view(line_).find(ascii) != std::string_view::npos;
  // Under a double-byte code page the bytes of an ASCII text may be the
  // trail bytes of other characters: search the decoded text instead.
  const std::u16string wanted(ascii.begin(), ascii.end());
  return decodedLine().find(wanted) != std::u16string::npos;
}

std::u16string TextLineReader::decodedLine() const { return decodeAnsi(line_); }

std::u16string TextLineReader::readLine() {
  readUndecodedLine();
  return decodedLine();
}

void TextLineReader::close() {
  file_.reset();
  buffer_.reset();
  filled_ = consumed_ = 0;
  line_ = std::string();
  // error_ stays: the caller asks for it after the close.
}

}  // namespace ostrafel
