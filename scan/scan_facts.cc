#include "scan/scan_facts.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/code_page.h"

#include "scan/line_words.h"

namespace ostrafel {
namespace {

constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kTransformDef = "Transform DEF=";

// On the line's bytes: "/" and ">" are no trail bytes of a double-byte code
// page, so the test holds under each of them.
bool endsSelfClosed(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.ends_with("/>");
}

// The Transform that holds a record on line `line`: the innermost open one
// but its own and mesh transforms; 0 for none.
template <typename Open>
std::int64_t parentOf(const std::vector<Open>& open, std::int64_t line,
                      std::size_t depth = static_cast<std::size_t>(-1)) {
  // Of the open ones, only the outermost `depth`.
  const std::size_t skip = depth >= open.size() ? 0 : open.size() - depth;
  for (auto it = open.rbegin() + static_cast<std::ptrdiff_t>(skip); it != open.rend(); ++it) {
    if (it->line == line || it->mesh) continue;  // its own, or a mesh's
    return it->line;
  }
  return 0;
}

}  // namespace

void RecordPlaces::push_back(const RecordPlace& place) {
  if (count_ % kStride == 0) {
    starts_.push_back({place.line, steps_.size()});
  } else {
    // Unsigned, so that any order of lines would still come back.
    appendBase128(steps_, static_cast<std::uint64_t>(place.line) - static_cast<std::uint64_t>(lastLine_));
  }
  if (place.parentLine != 0 || place.attributesOnTransformLine || place.singleQuotes) {
    marked_.push_back({count_, place});
  }
  lastLine_ = place.line;
  ++count_;
}

std::int64_t RecordPlaces::lineAt(std::size_t i) const {
  const Start& start = starts_[i / kStride];
  auto line = static_cast<std::uint64_t>(start.line);
  const char* p = steps_.data() + start.offset;
  for (std::size_t k = i % kStride; k > 0; --k) line += readBase128(p);
  return static_cast<std::int64_t>(line);
}

RecordPlace RecordPlaces::operator[](std::size_t i) const {
  const auto it = std::lower_bound(marked_.begin(), marked_.end(), i,
                                   [](const Marked& m, std::size_t index) { return m.index < index; });
  if (it != marked_.end() && it->index == i) return it->place;
  RecordPlace place;
  place.line = lineAt(i);
  return place;
}

std::size_t RecordPlaces::indexOfLine(std::int64_t line) const {
  // The last stride that starts at or before `line`, then its records.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), line,
                                      [](std::int64_t l, const Start& s) { return l < s.line; });
  if (after == starts_.begin()) return npos;
  const std::size_t stride = static_cast<std::size_t>(after - starts_.begin()) - 1;
  std::size_t i = stride * kStride;
  const std::size_t end = std::min(count_, i + kStride);
  auto at = static_cast<std::uint64_t>(starts_[stride].line);
  const char* p = steps_.data() + starts_[stride].offset;
  for (;;) {
    if (static_cast<std::int64_t>(at) == line) return i;
    if (++i == end) return npos;
    at += readBase128(p);
  }
}

LineMarks lineMarksOf(std::string_view line) {
  LineMarks marks;
  bool ifs = false;
  const char* const p = line.data();
  const std::size_t n = line.size();
  // Each "T" may begin "Transform", each "i" "ifs"; they are taken in the
  // order of the line, so that the first "Transform DEF=" is the one kept.
  // "ransform" and " DEF=" compared as one word each.
  const auto word = [](const char* at, std::size_t size) {
    std::uint64_t w = 0;
    std::memcpy(&w, at, size);
    return w;
  };
  static const std::uint64_t kRansform = word(kTransform.data() + 1, 8);
  static const std::uint64_t kDefIs = word(kTransformDef.data() + kTransform.size(), 5);
  const auto atT = [&](std::size_t k) {
    if (n - k < kTransform.size() || word(p + k + 1, 8) != kRansform) return;
    marks.transform = true;
    if (k >= 1 && p[k - 1] == '<') {
      marks.opens = true;
    } else if (k >= 2 && p[k - 1] == '/' && p[k - 2] == '<') {
      marks.closes = true;
    }
    if (marks.transformDef == LineMarks::npos && n - k >= kTransformDef.size() &&
        word(p + k + kTransform.size(), 5) == kDefIs) {
      marks.transformDef = k;
    }
  };
  const auto atI = [&](std::size_t k) { ifs = ifs || (n - k >= 3 && p[k + 1] == 'f' && p[k + 2] == 's'); };
  std::size_t k = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the lines looked at are mostly a few dozen
  // bytes, where a call of a library search for each text costs more than
  // the search.
  const __m128i ts = _mm_set1_epi8('T');
  const __m128i is = _mm_set1_epi8('i');
  const auto sixteen = [&](std::size_t at, std::uint32_t keep) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    auto tBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ts))) & keep;
    auto iBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, is))) & keep;
    for (; tBits != 0; tBits &= tBits - 1) atT(at + static_cast<std::size_t>(std::countr_zero(tBits)));
    for (; iBits != 0; iBits &= iBits - 1) atI(at + static_cast<std::size_t>(std::countr_zero(iBits)));
  };
  for (; k + 16 <= n; k += 16) sixteen(k, 0xFFFF);
  if (k < n && n >= 16) {
    // The last sixteen bytes of the line, less those looked at already.
    sixteen(n - 16, (0xFFFFu << (16 - (n - k))) & 0xFFFFu);
    k = n;
  }
#endif
  for (; k < n; ++k) {
    if (p[k] == 'T') {
      atT(k);
    } else if (p[k] == 'i') {
      atI(k);
    }
  }
  marks.mesh = (marks.opens || marks.transformDef != LineMarks::npos) && ifs;
  return marks;
}

void ScanFactCollector::noteLine(const TextLineReader& reader) {
  if (ansiKeepsAscii()) return noteLine(reader, lineMarksOf(reader.undecodedLine()));
  // Under a double-byte code page the texts are looked for in the decoded
  // line; only whether there is a "Transform DEF=" counts here.
  LineMarks marks;
  marks.transform = reader.lineHolds(kTransform);
  if (marks.transform) {
    marks.opens = reader.lineHolds("<Transform");
    marks.closes = reader.lineHolds("</Transform");
    if (reader.lineHolds(kTransformDef)) marks.transformDef = 0;
    marks.mesh = reader.lineHolds("ifs");
  }
  noteLine(reader, marks);
}

void ScanFactCollector::noteLine(const TextLineReader& reader, const LineMarks& marks) {
  ++facts_.lines;
  if (!marks.transform) return;
  if (marks.closes) close();
  if (!marks.opens) return;
  if (marks.transformDef != LineMarks::npos) {
    ++facts_.transformLines;
    if (marks.mesh) {
      ++facts_.meshTransformLines;
      if (reader.lineHolds("pointData")) ++facts_.meshPointDataLines;
    }
  }
  if (!endsSelfClosed(reader.undecodedLine())) open_.push_back({facts_.lines, marks.mesh});
}

void ScanFactCollector::close() {
  if (!open_.empty()) {
    open_.pop_back();
  } else if (part_) {
    ++outerCloses_;
  }
}

RecordPlace ScanFactCollector::placeOfRecord() {
  RecordPlace place;
  place.line = facts_.lines;
  place.parentLine = parentOf(open_, facts_.lines);
  if (part_ && place.parentLine == 0) outerParents_.push_back({facts_.records.size(), outerCloses_});
  return place;
}

void ScanFactCollector::noteRecord(const TextLineReader& reader) {
  RecordPlace place = placeOfRecord();
  if (ansiKeepsAscii()) {
    // "translation=", "scale=" and "DEF='" all hold an "=": the line's
    // equals signs are looked at, most lines have one.
    const std::string_view line = reader.undecodedLine();
    for (std::size_t at = line.find('='); at != std::string_view::npos; at = line.find('=', at + 1)) {
      const std::string_view before = line.substr(0, at);
      if (before.ends_with("translation") || before.ends_with("scale")) {
        place.attributesOnTransformLine = true;
      } else if (before.ends_with("DEF") && at + 1 < line.size() && line[at + 1] == '\'') {
        place.singleQuotes = true;
      }
    }
  } else {
    place.attributesOnTransformLine = reader.lineHolds("translation=") || reader.lineHolds("scale=");
    place.singleQuotes = reader.lineHolds("DEF='");
  }
  facts_.records.push_back(place);
}

void ScanFactCollector::noteLine(const LineWords& words) {
  ++facts_.lines;
  if (!words.transform) return;
  if (words.closing) close();
  if (!words.opening) return;
  if (words.named) {
    ++facts_.transformLines;
    if (words.mesh) {
      ++facts_.meshTransformLines;
      if (words.pointData) ++facts_.meshPointDataLines;
    }
  }
  if (!words.selfClosed) open_.push_back({facts_.lines, words.mesh});
}

void ScanFactCollector::noteRecord(const LineWords& words) {
  RecordPlace place = placeOfRecord();
  place.attributesOnTransformLine = words.translation || words.scale;
  place.singleQuotes = words.singleQuotes;
  facts_.records.push_back(place);
}

void ScanFactCollector::appendPart(const ScanFactCollector& part) {
  const ScanFacts& more = part.facts_;
  const std::int64_t base = facts_.lines;
  facts_.lines += more.lines;
  facts_.transformLines += more.transformLines;
  facts_.meshTransformLines += more.meshTransformLines;
  facts_.meshPointDataLines += more.meshPointDataLines;
  // The part's places, their lines counted on from here; a parent opened
  // before the part is one of the Transforms open here.
  auto outer = part.outerParents_.begin();
  more.records.forEach([&](std::size_t i, RecordPlace place) {
    place.line += base;
    if (place.parentLine != 0) {
      place.parentLine += base;
    } else if (outer != part.outerParents_.end() && outer->record == i) {
      const std::size_t depth = outer->outerCloses >= open_.size() ? 0 : open_.size() - outer->outerCloses;
      place.parentLine = parentOf(open_, place.line, depth);
      ++outer;
    }
    facts_.records.push_back(place);
  });
  // What stays open: what the part left open of those open here, then
  // what it opened.
  open_.resize(part.outerCloses_ >= open_.size() ? 0 : open_.size() - part.outerCloses_);
  for (const Open& opened : part.open_) open_.push_back({opened.line + base, opened.mesh});
}

}  // namespace ostrafel
