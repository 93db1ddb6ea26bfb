#include "scan/line_words.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrafel {
namespace {

constexpr std::string_view kWords[] = {"Transform",    "</Transform", "<Transform",
                                       "Transform DEF=", "ifs",       "pointData",
                                       "translation=", "scale=",      "DEF='",
                                       "<Transform DEF=\""};

constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kTransformDef = "Transform DEF=";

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

// "translation=", "scale=" and "DEF='" all hold an "=": the line's equals
// signs are looked at, most lines have one.
void findAttributeWords(std::string_view line, LineWords& words) {
  for (std::size_t at = line.find('='); at != std::string_view::npos; at = line.find('=', at + 1)) {
    const std::string_view before = line.substr(0, at);
    if (before.ends_with("translation")) {
      words.translation = true;
    } else if (before.ends_with("scale")) {
      words.scale = true;
    } else if (before.ends_with("DEF") && at + 1 < line.size() && line[at + 1] == '\'') {
      words.singleQuotes = true;
    }
  }
}

}  // namespace

bool blenderTransformLine(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  const std::size_t at = line.find("<Transform DEF=\"");
  return at != std::string_view::npos && line.ends_with("_TRANSFORM\"") &&
         line.find('"', at + 16) == line.size() - 1;
}

bool blenderAttributeLine(std::string_view line, std::string_view name) {
  const std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos) return false;
  line.remove_prefix(at);
  if (!line.starts_with(name) || line.substr(name.size(), 2) != "=\"") return false;
  line.remove_prefix(name.size() + 2);
  return line.size() >= 1 && line.find('"') == line.size() - 1;
}

LineWords lineWordsOf(std::string_view line) {
  LineWords words = TransformSearch(line).run();
  words.selfClosed = endsSelfClosed(line);
  words.blenderLine = words.opening && words.named() && blenderTransformLine(line);
  if (words.mesh) {
    words.pointData = line.find("pointData") != std::string_view::npos;
  } else {
    findAttributeWords(line, words);
  }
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
    if (found_[kMesh] && (w == kTranslation || w == kScale || w == kSingleQuotes)) continue;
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
  findQuoteAfter(kNamed, quoteAt_, piece);
  findQuoteAfter(kBlenderOpening, blenderQuoteAt_, piece);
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

// The first double quote after `word`, which ends in this piece or in one
// before it.
void LineWordsFinder::findQuoteAfter(Word word, std::int64_t& quoteAt, std::string_view piece) const {
  if (!found_[word] || quoteAt >= 0) return;
  const auto pieceAt = static_cast<std::int64_t>(length_);
  const auto wordEnd = at_[word] + static_cast<std::int64_t>(kWords[word].size());
  const std::size_t quote = piece.find('"', static_cast<std::size_t>(std::max<std::int64_t>(wordEnd - pieceAt, 0)));
  if (quote != std::string_view::npos) quoteAt = pieceAt + static_cast<std::int64_t>(quote);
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
  // As blenderTransformLine judges a whole line: the first quote after
  // "<Transform DEF=\"" is the line's last byte but spaces and tabs.
  words.blenderLine = found_[kBlenderOpening] && blenderQuoteAt_ == lastMarkAt_ &&
                      tail.ends_with("_TRANSFORM\"");
  // In a line with "ifs" these no longer count, wherever they were found.
  words.translation = found_[kTranslation] && !found_[kMesh];
  words.scale = found_[kScale] && !found_[kMesh];
  words.singleQuotes = found_[kSingleQuotes] && !found_[kMesh];
  return words;
}

}  // namespace ostrafel
