#include "scan/line_words.h"

#include <algorithm>
#include <cstring>

namespace ostrafel {
namespace {

constexpr std::string_view kWords[] = {"Transform",    "</Transform", "<Transform",
                                       "Transform DEF=", "ifs",       "pointData",
                                       "translation=", "scale=",      "DEF='"};
constexpr std::int64_t kNamedLength = 14;  // "Transform DEF="

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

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
  // The first double quote after "Transform DEF=", which ends in this piece
  // or in one before it.
  if (found_[kNamed] && quoteAt_ < 0) {
    const std::int64_t from = std::max<std::int64_t>(at_[kNamed] + kNamedLength - pieceAt, 0);
    const std::size_t quote = piece.find('"', static_cast<std::size_t>(from));
    if (quote != std::string_view::npos) quoteAt_ = pieceAt + static_cast<std::int64_t>(quote);
  }
  // The line's end but spaces and tabs, for "/>".
  std::size_t mark = piece.size();
  while (mark > 0 && isBlank(piece[mark - 1])) --mark;
  if (mark > 0) {
    lastMark_ = static_cast<unsigned char>(piece[mark - 1]);
    if (mark > 1) {
      beforeLastMark_ = static_cast<unsigned char>(piece[mark - 2]);
    } else {
      beforeLastMark_ = keptSize_ > 0 ? static_cast<unsigned char>(kept_[keptSize_ - 1]) : -1;
    }
  }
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

LineWords LineWordsFinder::words() const {
  LineWords words;
  words.transform = found_[kTransform];
  words.closing = found_[kClosing];
  words.opening = found_[kOpening];
  words.named = found_[kNamed];
  words.mesh = found_[kMesh];
  words.pointData = found_[kPointData];
  words.selfClosed = lastMark_ == '>' && beforeLastMark_ == '/';
  // In a line with "ifs" these no longer count, wherever they were found.
  words.translation = found_[kTranslation] && !found_[kMesh];
  words.scale = found_[kScale] && !found_[kMesh];
  words.singleQuotes = found_[kSingleQuotes] && !found_[kMesh];
  return words;
}

}  // namespace ostrafel
