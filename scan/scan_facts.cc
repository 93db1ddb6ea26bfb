#include "scan/scan_facts.h"

#include <algorithm>

#include "text/code_page.h"

#include "scan/line_words.h"

namespace ostrafel {
namespace {

// A part's record number, 0 for none, counted on after `baseRecords`.
std::int64_t shifted(std::int64_t record, std::int64_t baseRecords) {
  return record == 0 ? 0 : record + baseRecords;
}

}  // namespace

void RecordPlaces::push_back(const RecordPlace& place) {
  if (count_ % kStride == 0) {
    starts_.push_back({place.line, steps_.size()});
  } else {
    // Unsigned, so that any order of lines would still come back.
    appendBase128(steps_, static_cast<std::uint64_t>(place.line) - static_cast<std::uint64_t>(lastLine_));
  }
  if (place.parentLine != 0) marked_.push_back({count_, place});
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

LineWords lineWordsOf(const TextLineReader& reader) {
  if (ansiKeepsAscii()) return lineWordsOf(reader.undecodedLine());
  // Under a double-byte code page ASCII bytes may be parts of other
  // characters: the words are looked for in the decoded line.
  LineWords words;
  words.transform = reader.lineHolds("Transform");
  if (!words.transform) return words;
  words.opening = reader.lineHolds("<Transform");
  words.closing = reader.lineHolds("</Transform");
  if (reader.lineHolds("Transform DEF=")) words.namedAt = 0;
  words.mesh = reader.lineHolds("ifs");
  // "/", ">" and the quote are no trail bytes of a double-byte code page:
  // the line's end and its layout are judged from its bytes.
  const LineWords ofBytes = lineWordsOf(reader.undecodedLine());
  words.selfClosed = ofBytes.selfClosed;
  words.blenderLine = ofBytes.blenderLine;
  words.pointData = words.mesh && reader.lineHolds("pointData");
  return words;
}

void ScanFactCollector::noteLine(const LineWords& words) {
  ++facts_.lines;
  if (!words.transform) return;
  if (words.hidden) ++facts_.otherLayoutLines;
  // Blender's exporter writes each line that opens a Transform, and so each
  // line that becomes a record, as blenderTransformLine tells.
  if ((words.opening || words.accepted()) && !words.blenderLine) ++facts_.otherLayoutLines;
  if (words.closing) close();
  if (!words.opening) return;
  countTransform(facts_, words.named(), words.mesh, words.pointData);
  if (words.named() && words.mesh && words.pointData) {
    const TransformAt parent = parentOf(open_, facts_.lines);
    if (parent.line != 0) {
      if (countNestedMeshPointData(facts_, parent)) firstNestedMeshLine_ = facts_.lines;
    } else if (part_) {
      outerMeshPointData_.push_back({facts_.lines, outerCloses_});
    }
  }
  if (!words.selfClosed) open_.push_back({facts_.lines, words.mesh});
  if (!part_) facts_.unclosedTransforms = static_cast<std::int64_t>(open_.size());
}

bool countNestedMeshPointData(ScanFacts& facts, TransformAt parent) {
  if (facts.nestedMeshPointDataLines++ > 0) return false;
  facts.firstMeshPointDataParentLine = parent.line;
  facts.firstMeshPointDataParentRecord = parent.record;
  return true;
}

void countTransform(ScanFacts& facts, bool named, bool mesh, bool pointData) {
  ++facts.transformElements;
  if (!named) return;
  ++facts.transformLines;
  if (!mesh) return;
  ++facts.meshTransformLines;
  if (pointData) ++facts.meshPointDataLines;
}

void ScanFactCollector::noteText(std::string_view bytes) {
  keepHead(bytes);
  keepTail(bytes);
}

void ScanFactCollector::keepHead(std::string_view bytes) {
  if (head_.size() < kHeadBytes) head_.append(bytes.substr(0, kHeadBytes - head_.size()));
}

void ScanFactCollector::keepTail(std::string_view bytes) {
  if (bytes.size() >= kTailBytes) {
    tail_.assign(bytes.substr(bytes.size() - kTailBytes));
  } else {
    tail_.append(bytes);
    if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
  }
}

void ScanFactCollector::finishText() {
  facts_.generator = generatorIn(head_);
  facts_.rootUnclosed = endsBeforeRootCloses(head_, tail_);
}

ScanFacts::Generator generatorNamed(std::string_view content) {
  return content.starts_with("Blender") ? ScanFacts::Generator::blender : ScanFacts::Generator::other;
}

ScanFacts::Generator generatorIn(std::string_view head) {
  for (const std::string_view name : {"name=\"generator\"", "name='generator'"}) {
    const std::size_t at = head.find(name);
    if (at == std::string_view::npos) continue;
    // The content in the same tag.
    const std::size_t tagStart = head.rfind('<', at);
    const std::size_t tagEnd = head.find('>', at);
    const std::string_view tag = head.substr(tagStart == std::string_view::npos ? 0 : tagStart,
                                             tagEnd == std::string_view::npos ? std::string_view::npos
                                                                              : tagEnd + 1 - tagStart);
    const std::size_t content = tag.find("content=");
    if (content == std::string_view::npos || content + 9 > tag.size()) return ScanFacts::Generator::other;
    return generatorNamed(tag.substr(content + 9));
  }
  return ScanFacts::Generator::unnamed;
}

bool endsBeforeRootCloses(std::string_view head, std::string_view tail) {
  const std::size_t root = head.find("<X3D");
  if (root == std::string_view::npos) return false;
  // <X3D/>: closed where it opens.
  const std::size_t rootEnd = head.find('>', root);
  if (rootEnd != std::string_view::npos && head[rootEnd - 1] == '/') return false;
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t' || tail.back() == '\n' ||
                           tail.back() == '\r' || tail.back() == '\0')) {
    tail.remove_suffix(1);
  }
  return !tail.ends_with("</X3D>");
}

std::size_t ScanFactCollector::openAfter(std::size_t closes) const {
  return closes >= open_.size() ? 0 : open_.size() - closes;
}

void ScanFactCollector::close() {
  if (!open_.empty()) {
    open_.pop_back();
  } else if (part_) {
    ++outerCloses_;
  }
  if (!part_) facts_.unclosedTransforms = static_cast<std::int64_t>(open_.size());
}

void ScanFactCollector::noteRecord() {
  RecordPlace place;
  place.line = facts_.lines;
  const TransformAt parent = parentOf(open_, facts_.lines);
  place.parentLine = parent.line;
  place.parentRecord = parent.record;
  if (part_ && place.parentLine == 0) outerParents_.push_back({facts_.records.size(), outerCloses_});
  facts_.records.push_back(place);
  // The record's own Transform, where it is open, is that record.
  if (!open_.empty() && open_.back().line == place.line) {
    open_.back().record = static_cast<std::int64_t>(facts_.records.size());
  }
}

void ScanFactCollector::appendNestedMeshPointData(const ScanFactCollector& part, std::int64_t base,
                                                  std::int64_t baseRecords) {
  // The part's own, and those that a Transform opened before it holds:
  // the first of them all by line.
  std::int64_t added = part.facts_.nestedMeshPointDataLines;
  std::int64_t firstLine = added > 0 ? part.firstNestedMeshLine_ + base : 0;
  TransformAt firstParent;
  if (added > 0) {
    firstParent = {part.facts_.firstMeshPointDataParentLine + base,
                   shifted(part.facts_.firstMeshPointDataParentRecord, baseRecords)};
  }
  for (const OuterMesh& outer : part.outerMeshPointData_) {
    const TransformAt parent = parentOf(open_, 0, openAfter(outer.outerCloses));
    if (parent.line == 0) continue;
    ++added;
    if (firstLine == 0 || outer.line + base < firstLine) {
      firstLine = outer.line + base;
      firstParent = parent;
    }
  }
  if (added == 0) return;
  if (facts_.nestedMeshPointDataLines == 0) {
    facts_.firstMeshPointDataParentLine = firstParent.line;
    facts_.firstMeshPointDataParentRecord = firstParent.record;
    firstNestedMeshLine_ = firstLine;
  }
  facts_.nestedMeshPointDataLines += added;
}

void ScanFactCollector::appendPart(const ScanFactCollector& part) {
  const ScanFacts& more = part.facts_;
  const std::int64_t base = facts_.lines;
  const auto baseRecords = static_cast<std::int64_t>(facts_.records.size());
  facts_.lines += more.lines;
  facts_.transformLines += more.transformLines;
  facts_.meshTransformLines += more.meshTransformLines;
  facts_.meshPointDataLines += more.meshPointDataLines;
  facts_.otherLayoutLines += more.otherLayoutLines;
  facts_.transformElements += more.transformElements;
  // The part's text follows this one's: its first bytes after these, its
  // last ones (all of it, where it holds fewer) after these.
  keepHead(part.head_);
  keepTail(part.tail_);
  appendNestedMeshPointData(part, base, baseRecords);
  // The part's places, their lines counted on from here; a parent opened
  // before the part is one of the Transforms open here.
  auto outer = part.outerParents_.begin();
  more.records.forEach([&](std::size_t i, RecordPlace place) {
    place.line += base;
    if (place.parentLine != 0) {
      place.parentLine += base;
      place.parentRecord = shifted(place.parentRecord, baseRecords);
    } else if (outer != part.outerParents_.end() && outer->record == i) {
      const TransformAt parent = parentOf(open_, place.line, openAfter(outer->outerCloses));
      place.parentLine = parent.line;
      place.parentRecord = parent.record;
      ++outer;
    }
    facts_.records.push_back(place);
  });
  // What stays open: what the part left open of those open here, then
  // what it opened.
  open_.resize(openAfter(part.outerCloses_));
  for (const Open& opened : part.open_) {
    open_.push_back({opened.line + base, opened.mesh, shifted(opened.record, baseRecords)});
  }
  facts_.unclosedTransforms = static_cast<std::int64_t>(open_.size());
}

}  // namespace ostrafel
