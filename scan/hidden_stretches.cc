#include "scan/hidden_stretches.h"

#include <cstring>

namespace ostrafel {
namespace {

constexpr std::string_view kComment = "<!--";
constexpr std::string_view kCdata = "<![CDATA[";

// The byte at `i`, or the end where there is none.
std::size_t findByte(std::string_view bytes, std::size_t i, char c) {
  const void* found = std::memchr(bytes.data() + i, c, bytes.size() - i);
  return found == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
}

}  // namespace

HiddenStretches::HiddenStretches(Inside inside) : inside_(inside) {}

void HiddenStretches::blockRead(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (openingSize_ > 0) {
      i = followOpening(bytes, i);
    } else if (inside_ == Inside::nothing) {
      i = findOpening(bytes, i);
    } else {
      i = findClosing(bytes, i);
    }
  }
  if (bytes.size() >= 2) {
    last_[0] = bytes[bytes.size() - 2];
    last_[1] = bytes.back();
  } else if (bytes.size() == 1) {
    last_[0] = last_[1];
    last_[1] = bytes[0];
  }
  seen_ += bytes.size();
}

char HiddenStretches::before(std::string_view bytes, std::size_t i, std::size_t back) const {
  if (i >= back) return bytes[i - back];
  const std::size_t k = back - i;
  return k <= 2 ? last_[2 - k] : 0;
}

// Both openings begin "<!": the rare "!" is looked for, then the "<" before.
std::size_t HiddenStretches::findOpening(std::string_view bytes, std::size_t i) {
  const std::size_t bang = findByte(bytes, i, '!');
  if (bang == bytes.size()) return bang;
  if (before(bytes, bang, 1) == '<') {
    opening_[0] = '<';
    opening_[1] = '!';
    openingSize_ = 2;
    openingAt_ = seen_ + bang - 1;
  }
  return bang + 1;
}

std::size_t HiddenStretches::followOpening(std::string_view bytes, std::size_t i) {
  for (; i < bytes.size(); ++i) {
    opening_[openingSize_] = bytes[i];
    const std::string_view so(opening_, openingSize_ + 1);
    if (!kComment.starts_with(so) && !kCdata.starts_with(so)) {
      // No opening: the byte may begin one itself.
      openingSize_ = 0;
      return i;
    }
    ++openingSize_;
    if (so == kComment || so == kCdata) {
      inside_ = so == kComment ? Inside::comment : Inside::cdata;
      openedAt_ = openingAt_;
      bodyAt_ = openingAt_ + so.size();
      openingSize_ = 0;
      return i + 1;
    }
  }
  return i;
}

// Both closings end ">" after two bytes of their own, which begin after
// the opening.
std::size_t HiddenStretches::findClosing(std::string_view bytes, std::size_t i) {
  const char mark = inside_ == Inside::comment ? '-' : ']';
  for (;;) {
    const std::size_t end = findByte(bytes, i, '>');
    if (end == bytes.size()) return end;
    const std::uint64_t at = seen_ + end;
    if (before(bytes, end, 1) == mark && before(bytes, end, 2) == mark && at >= bodyAt_ + 2) {
      stretches_.push_back({openedAt_, at + 1});
      inside_ = Inside::nothing;
      return end + 1;
    }
    i = end + 1;
  }
}

bool HiddenStretches::touchesAny(std::uint64_t from, std::uint64_t to) {
  while (!stretches_.empty() && stretches_.front().end <= from) stretches_.pop_front();
  // The stretches lie in order, one after the other: the first one left
  // begins first.
  if (!stretches_.empty() && stretches_.front().start < to) return true;
  if (inside_ != Inside::nothing && openedAt_ < to) return true;
  return openingSize_ > 0 && openingAt_ < to;
}

}  // namespace ostrafel
