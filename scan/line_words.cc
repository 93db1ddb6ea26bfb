#include "scan/line_words.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrafel {
namespace {

constexpr std::string_view kWords[] = {"Transform", "</Transform", "<Transform",
                                       "Transform DEF=", "ifs", "pointData"};

constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kTransformDef = "Transform DEF=";
// What a Transform line of Blender's layout begins with, after spaces and
// tabs, and the UTF-8 byte-order mark that may come before them (at the
// start of a file).
constexpr std::string_view kBlenderOpening = "<Transform DEF=\"";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// On the line's bytes: "/" and ">" are no trail bytes of a double-byte code
// page, so the test holds under each of them.
bool endsSelfClosed(std::string_view line) {
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  return line.ends_with("/>");
}

// Eight bytes or fewer from `at`, as one number to compare.
std::uint64_t wordAt(const char* at, std::size_t size) {
  std::uint64_t w = 0;
  std::memcpy(&w, at, size);
  return w;
}

// The eight bytes of "Transform" after its "T", and " DEF=", compared as one
// number each.
const std::uint64_t kTransformAfterT = wordAt(kTransform.data() + 1, 8);
const std::uint64_t kDefIs = wordAt(kTransformDef.data() + kTransform.size(), 5);

// The words of "Transform" and "ifs" that one pass over a line finds: each
// "T" may begin "Transform", each "i" "ifs". They are taken in the order of
// the line, so that the first "Transform DEF=" is the one kept.
class TransformSearch {
 public:
  explicit TransformSearch(std::string_view line) : p_(line.data()), n_(line.size()) {}

  void atT(std::size_t k) {
    if (n_ - k < kTransform.size() || wordAt(p_ + k + 1, 8) != kTransformAfterT) return;
    words_.transform = true;
    if (k >= 1 && p_[k - 1] == '<') {
      words_.opening = true;
    } else if (k >= 2 && p_[k - 1] == '/' && p_[k - 2] == '<') {
      words_.closing = true;
    }
    if (words_.namedAt < 0 && n_ - k >= kTransformDef.size() &&
        wordAt(p_ + k + kTransform.size(), 5) == kDefIs) {
      words_.namedAt = static_cast<std::int64_t>(k);
    }
  }
  void atI(std::size_t k) {
    words_.mesh = words_.mesh || (n_ - k >= 3 && p_[k + 1] == 'f' && p_[k + 2] == 's');
  }
  void at(std::size_t k) {
    if (p_[k] == 'T') {
      atT(k);
    } else if (p_[k] == 'i') {
      atI(k);
    }
  }

  LineWords run() {
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the lines looked at are mostly a few dozen
    // bytes, where a call of a library search for each text costs more than
    // the search.
    for (; k + 16 <= n_; k += 16) sixteen(k, 0xFFFF);
    if (k < n_ && n_ >= 16) {
      // The last sixteen bytes of the line, less those looked at already.
      sixteen(n_ - 16, (0xFFFFu << (16 - (n_ - k))) & 0xFFFFu);
      k = n_;
    }
#endif
    for (; k < n_; ++k) at(k);
    return words_;
  }

 private:
#if defined(__SSE2__)
  void sixteen(std::size_t at, std::uint32_t keep) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + at));
    auto tBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('T')))) & keep;
    auto iBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('i')))) & keep;
    for (; tBits != 0; tBits &= tBits - 1) atT(at + static_cast<std::size_t>(std::countr_zero(tBits)));
    for (; iBits != 0; iBits &= iBits - 1) atI(at + static_cast<std::size_t>(std::countr_zero(iBits)));
  }
#endif

  const char* const p_;
  const std::size_t n_;
  LineWords words_;
};

}  // namespace

bool blenderTransformLine(std::string_view line) {
  if (line.starts_with(kUtf8Mark)) line.remove_prefix(kUtf8Mark.size());
  line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  return line.starts_with(kBlenderOpening) && line.ends_with("_TRANSFORM\"") &&
         line.find('"', kBlenderOpening.size()) == line.size() - 1;
}

bool blenderAttributeLine(std::string_view line, std::string_view name) {
  const std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos) return false;
  line.remove_prefix(at);
  if (!line.starts_with(name) || line.substr(name.size(), 2) != "=\"") return false;
  line.remove_prefix(name.size() + 2);
  if (line.empty() || line.back() != '"') return false;
  // Words one space apart up to the closing quote, as the line scan cuts
  // them; X3D's other separators (commas, tabs, runs of spaces) are the XML
  // reading's to read. One pass: a million of these lines are short.
  const std::string_view value = line.substr(0, line.size() - 1);
  bool afterSpace = true;  // or at the start
  for (const char c : value) {
    if (c == '"' || c == ',' || c == '\t') return false;
    const bool space = c == ' ';
    if (space && afterSpace) return false;
    afterSpace = space;
  }
  return value.empty() || !afterSpace;
}

LineWords lineWordsOf(std::string_view line) {
  LineWords words = TransformSearch(line).run();
  words.selfClosed = endsSelfClosed(line);
  words.blenderLine = words.opening && blenderTransformLine(line);
  words.pointData = words.mesh && line.find("pointData") != std::string_view::npos;
  return words;
}

void LineWordsFinder::add(std::string_view piece) {
  if (piece.empty()) return;
  const auto pieceAt = static_cast<std::int64_t>(length_);
  // The kept bytes and the piece's first ones: a word that begins in the
  // former and ends in the latter lies in these.
  char joined[2 * kKept];
  std::memcpy(joined, kept_, keptSize_);
  const std::size_t head = std::min(piece.size(), kKept);
  std::memcpy(joined + keptSize_, piece.data(), head);
  const std::string_view across(joined, keptSize_ + head);
  const auto acrossAt = pieceAt - static_cast<std::int64_t>(keptSize_);
  for (int w = 0; w < kWordCount; ++w) {
    if (found_[w]) continue;
    // A word found here begins before any in the piece alone: every one of
    // the piece's places that would give a match in `across` lies in it too.
    if (const std::size_t at = across.find(kWords[w]); at != std::string_view::npos) {
      at_[w] = acrossAt + static_cast<std::int64_t>(at);
    } else if (const std::size_t in = piece.find(kWords[w]); in != std::string_view::npos) {
      at_[w] = pieceAt + static_cast<std::int64_t>(in);
    } else {
      continue;
    }
    found_[w] = true;
  }
  if (found_[kNamed]) {
    findQuoteFrom(at_[kNamed] + static_cast<std::int64_t>(kTransformDef.size()), quoteAt_, piece);
  }
  findLead(piece);
  if (blenderNameAt_ >= 0) findQuoteFrom(blenderNameAt_, blenderQuoteAt_, piece);
  keepTail(piece);
  // The last bytes of the line, for the next piece.
  std::memcpy(keptBefore_, kept_, keptSize_);
  keptBeforeSize_ = keptSize_;
  if (piece.size() >= kKept) {
    std::memcpy(kept_, piece.data() + piece.size() - kKept, kKept);
    keptSize_ = kKept;
  } else {
    keptSize_ = std::min(across.size(), kKept);
    std::memcpy(kept_, across.data() + across.size() - keptSize_, keptSize_);
  }
  length_ += piece.size();
}

// The first double quote at or after place `from` of the line, which lies
// in this piece or before it.
void LineWordsFinder::findQuoteFrom(std::int64_t from, std::int64_t& quoteAt, std::string_view piece) const {
  if (quoteAt >= 0) return;
  const auto pieceAt = static_cast<std::int64_t>(length_);
  const std::size_t quote = piece.find('"', static_cast<std::size_t>(std::max<std::int64_t>(from - pieceAt, 0)));
  if (quote != std::string_view::npos) quoteAt = pieceAt + static_cast<std::int64_t>(quote);
}

// The line's first bytes, as blenderTransformLine takes them: perhaps a
// byte-order mark, spaces and tabs, then "<Transform DEF=\"" or another
// byte.
void LineWordsFinder::findLead(std::string_view piece) {
  std::size_t i = 0;
  while (i < piece.size()) {
    switch (lead_) {
      case Lead::mark:
        if (piece[i] == kUtf8Mark[leadMatched_]) {
          ++i;
          if (++leadMatched_ < kUtf8Mark.size()) break;
        } else if (leadMatched_ > 0) {
          lead_ = Lead::failed;
          return;
        }
        lead_ = Lead::blanks;
        leadMatched_ = 0;
        break;
      case Lead::blanks:
        i = std::min(piece.find_first_not_of(" \t", i), piece.size());
        if (i < piece.size()) lead_ = Lead::opening;
        break;
      case Lead::opening:
        if (piece[i] != kBlenderOpening[leadMatched_]) {
          lead_ = Lead::failed;
          return;
        }
        ++i;
        if (++leadMatched_ == kBlenderOpening.size()) {
          lead_ = Lead::done;
          blenderNameAt_ = static_cast<std::int64_t>(length_ + i);
        }
        break;
      case Lead::done:
      case Lead::failed:
        return;
    }
  }
}

bool LineWordsFinder::outOfLayout() const {
  return lead_ == Lead::failed || (blenderQuoteAt_ >= 0 && lastMarkAt_ > blenderQuoteAt_);
}

// The line's end but spaces and tabs, for "/>" and "_TRANSFORM\"": its last
// bytes from the piece, and from the kept bytes of the pieces before where
// the piece holds too few.
void LineWordsFinder::keepTail(std::string_view piece) {
  std::size_t mark = piece.size();
  while (mark > 0 && isBlank(piece[mark - 1])) --mark;
  if (mark == 0) return;
  lastMarkAt_ = static_cast<std::int64_t>(length_ + mark) - 1;
  const std::size_t fromPiece = std::min(mark, kTail);
  const std::size_t fromKept = std::min(keptSize_, kTail - fromPiece);
  std::memcpy(tail_, kept_ + keptSize_ - fromKept, fromKept);
  std::memcpy(tail_ + fromKept, piece.data() + mark - fromPiece, fromPiece);
  tailSize_ = fromKept + fromPiece;
}

LineWords LineWordsFinder::words() const {
  LineWords words;
  words.transform = found_[kTransform];
  words.closing = found_[kClosing];
  words.opening = found_[kOpening];
  words.namedAt = at_[kNamed];
  words.mesh = found_[kMesh];
  words.pointData = found_[kPointData] && found_[kMesh];
  const std::string_view tail(tail_, tailSize_);
  words.selfClosed = tail.ends_with("/>");
  // As blenderTransformLine judges a whole line: after its first spaces and
  // tabs, "<Transform DEF=\"", and the first quote after it is the line's
  // last byte but spaces and tabs.
  words.blenderLine = blenderNameAt_ >= 0 && blenderQuoteAt_ == lastMarkAt_ &&
                      tail.ends_with("_TRANSFORM\"");
  return words;
}

}  // namespace ostrafel
