// The stretches of an X3D text that no element lies in: its comments and
// CDATA sections, from "<!--" to "-->" and from "<![CDATA[" to "]]>". A
// line that holds "Transform" in one of them is no Transform of the scene,
// and not in Blender's layout, which writes none there.
#ifndef OSTRAFEL_SCAN_HIDDEN_STRETCHES_H_
#define OSTRAFEL_SCAN_HIDDEN_STRETCHES_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "textio/text_line_reader.h"

namespace ostrafel {

class HiddenStretches final : public BlockWatcher {
 public:
  enum class Inside { nothing, comment, cdata };
  // Stretches of a text that begins in `inside` one (opened before it).
  explicit HiddenStretches(Inside inside = Inside::nothing);

  // The next bytes of the text.
  void blockRead(std::string_view bytes) override;
  // Whether any of the bytes from `from` to before `to` (offsets in the
  // text, among those seen) lies in a stretch, its markup included, or may
  // begin one that the bytes seen do not yet tell. Asked with `from` in
  // increasing order: the stretches that end before it are forgotten.
  bool touches(std::uint64_t from, std::uint64_t to) {
    // Most files have no stretch at all.
    if (stretches_.empty() && inside_ == Inside::nothing && openingSize_ == 0) return false;
    return touchesAny(from, to);
  }
  // The stretch that is open after the bytes seen, if any.
  Inside inside() const { return inside_; }

 private:
  struct Stretch {
    std::uint64_t start, end;
  };
  bool touchesAny(std::uint64_t from, std::uint64_t to);
  // Each takes the bytes from `i` on and gives where it stopped.
  std::size_t findOpening(std::string_view bytes, std::size_t i);
  std::size_t followOpening(std::string_view bytes, std::size_t i);
  std::size_t findClosing(std::string_view bytes, std::size_t i);
  // The byte `back` places before bytes[i]; in the bytes seen before these
  // where i is smaller (0 when there is none).
  char before(std::string_view bytes, std::size_t i, std::size_t back) const;

  Inside inside_;
  std::uint64_t openedAt_ = 0;  // of the open stretch
  std::uint64_t bodyAt_ = 0;    // where its opening markup ends
  std::uint64_t seen_ = 0;      // bytes before the block being read
  // The opening markup being matched: its bytes so far, from "<!", and
  // where it began; none while empty.
  char opening_[9] = {};
  std::size_t openingSize_ = 0;
  std::uint64_t openingAt_ = 0;
  char last_[2] = {};  // the last two bytes seen, the last one at [1]
  std::deque<Stretch> stretches_;  // closed ones not yet forgotten
};

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_HIDDEN_STRETCHES_H_
