// What the lines of an X3D file tell besides the records: where each record
// stands in the file and what holds it, and how many Transform lines there
// are. The warnings about an include are made from these and the record
// table. The scan collects them in its own reading: its block search
// surfaces every line that holds "Transform" and counts the others.
#ifndef OSTRAFEL_SCAN_SCAN_FACTS_H_
#define OSTRAFEL_SCAN_SCAN_FACTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/line_words.h"
#include "textio/byte_buffer.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

struct RecordPlace {
  std::int64_t line = 0;        // the number of its Transform line, from 1
  std::int64_t parentLine = 0;  // the line of the Transform that holds it; 0 for none
  // That Transform's record (its number, from 1); 0 where it is none. On one
  // line several Transforms may stand, so that the line does not tell it.
  std::int64_t parentRecord = 0;
};

// The places of the records, in the table's order, held in about a byte and
// a quarter a record: the line numbers as differences from the record
// before (base 128, a byte for up to 127 lines), with the full number of
// every 64th record to start from; the rest of a place only for the few
// records that have a parent.
class RecordPlaces {
 public:
  // Appends the place of the next record; its line lies after the last one's.
  void push_back(const RecordPlace& place);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  RecordPlace operator[](std::size_t i) const;
  // The line of record i (from 0): operator[](i).line.
  std::int64_t lineAt(std::size_t i) const;

  // The records with a parent, by index, in order; the others have
  // parentLine 0.
  struct Marked {
    std::size_t index;
    RecordPlace place;
  };
  const std::vector<Marked>& marked() const { return marked_; }

  // Calls visit(i, place) for every place in order: the whole table in one
  // pass, without the search that operator[] makes for each.
  template <typename Visit>
  void forEach(Visit visit) const {
    auto marked = marked_.begin();
    std::uint64_t line = 0;
    const char* p = steps_.data();
    for (std::size_t i = 0; i < count_; ++i) {
      if (i % kStride == 0) {
        line = static_cast<std::uint64_t>(starts_[i / kStride].line);
        p = steps_.data() + starts_[i / kStride].offset;
      } else {
        line += readBase128(p);
      }
      if (marked != marked_.end() && marked->index == i) {
        visit(i, marked->place);
        ++marked;
      } else {
        RecordPlace place;
        place.line = static_cast<std::int64_t>(line);
        visit(i, place);
      }
    }
  }

 private:
  static constexpr std::size_t kStride = 64;
  struct Start {
    std::int64_t line;   // of record k * kStride
    std::size_t offset;  // where the difference of the record after it begins
  };
  ByteBuffer steps_;  // base-128 differences, from the second record of each stride on
  std::vector<Start> starts_;
  std::vector<Marked> marked_;
  std::size_t count_ = 0;
  std::int64_t lastLine_ = 0;
};

struct ScanFacts {
  std::int64_t lines = 0;               // lines read
  std::int64_t transformLines = 0;      // lines holding "Transform DEF="
  std::int64_t meshTransformLines = 0;  // of those, the ones with "ifs", which are skipped
  std::int64_t meshPointDataLines = 0;  // of those, the ones that also hold "pointData"
  // Transform lines and a record's attribute lines that are not as
  // Blender's exporter writes them (blenderTransformLine,
  // blenderAttributeLine in scan/line_words.h): where there are any, the scene is read as XML.
  std::int64_t otherLayoutLines = 0;
  // Transforms still open where the text ends: an export cut short (a full
  // disk, a stopped export) ends inside the scene's Transforms.
  std::int64_t unclosedTransforms = 0;
  // Of meshPointDataLines, the ones inside a Transform that is no mesh
  // transform, as Blender writes the objects of a collection instance (with
  // "Hierarchy" off they stand alone); the line of the Transform that holds
  // the first of them.
  std::int64_t nestedMeshPointDataLines = 0;
  std::int64_t firstMeshPointDataParentLine = 0;
  std::int64_t firstMeshPointDataParentRecord = 0;  // that Transform's record, or 0 (RecordPlace::parentRecord)
  // Transforms of an uneven scale that hold Transforms turned against their
  // axes, a shear that Blender's exporter does not write (it writes each
  // level as translation, rotation and scale); the lines of the first
  // kShearLinesKept. Only the reading as XML finds them.
  static constexpr std::size_t kShearLinesKept = 3;
  std::int64_t shearedParents = 0;
  std::vector<std::int64_t> shearedParentLines;
  std::vector<std::int64_t> shearedParentRecords;  // their records, each or 0 (RecordPlace::parentRecord)
  RecordPlaces records;                 // one per record, in the table's order
  // With world positions (read as XML), whose places name no parent: the
  // records inside another Transform element, whose maps moved them.
  std::int64_t recordsMovedToWorld = 0;

  // What the hints about an include without points are judged from; both
  // readings fill them.
  std::int64_t transformElements = 0;  // Transforms, with a DEF or without (lines that open one)
  // Faults of well-formedness; the line scan, which takes Blender's layout
  // as it is written, finds none.
  std::int64_t malformed = 0;
  // The text ends before its root element is closed (the line scan: see
  // endsBeforeRootCloses), as an export cut short does.
  bool rootUnclosed = false;
  // What the generator meta names (in the line scan: in the first
  // kHeadBytes of the text).
  enum class Generator { unnamed, blender, other };
  Generator generator = Generator::unnamed;
};

// The rules of the Transforms that both readings keep, in one place:
// counts a Transform (a line that opens one, or an element) in `facts`:
// every one, those with a DEF name, the mesh transforms among them (a name
// with "ifs") and those of them that hold "pointData".
void countTransform(ScanFacts& facts, bool named, bool mesh, bool pointData);
// A Transform that a fact names: its line, and its record (its number,
// from 1), 0 where it is none.
struct TransformAt {
  std::int64_t line = 0;
  std::int64_t record = 0;
};

// Counts a mesh transform of point data that the Transform `parent` holds;
// true where it is the first, whose parent is kept.
bool countNestedMeshPointData(ScanFacts& facts, TransformAt parent);

// The Transform that holds a record, from the open ones (outermost first,
// each with its `line`, its `record` and whether it is a `mesh` transform):
// the innermost but the record's own (at `ownLine`, 0 where it is not among
// them) and mesh transforms, which are no parents; line 0 for none. Of the
// open ones, only the outermost `depth`.
template <typename Open>
TransformAt parentOf(const std::vector<Open>& open, std::int64_t ownLine,
                     std::size_t depth = static_cast<std::size_t>(-1)) {
  const std::size_t skip = depth >= open.size() ? 0 : open.size() - depth;
  for (auto it = open.rbegin() + static_cast<std::ptrdiff_t>(skip); it != open.rend(); ++it) {
    if (it->line == ownLine || it->mesh) continue;
    return {it->line, it->record};
  }
  return {};
}

// How many first bytes of its text the line scan looks for the generator in.
inline constexpr std::size_t kHeadBytes = 4096;

// The generator that a meta's content names: Blender where it begins with
// "Blender", else another.
ScanFacts::Generator generatorNamed(std::string_view content);
// The generator that the first bytes of a text name in their
// <meta name="generator" content="..."/>, in double or single quotes.
ScanFacts::Generator generatorIn(std::string_view head);
// Whether a text whose first bytes are `head` and last ones `tail` ends
// before its X3D element is closed: it opens one (not as <X3D/>) and its
// last bytes but blanks and line ends are not "</X3D>".
bool endsBeforeRootCloses(std::string_view head, std::string_view tail);

// The words of the line that `reader` read last: from its bytes where
// ansiKeepsAscii holds, else from the decoded line (where namedAt is 0 for
// any place of "Transform DEF=").
LineWords lineWordsOf(const TextLineReader& reader);

// Follows the lines of one scan: which Transforms are open, and where.
class ScanFactCollector {
 public:
  // A collector from the input's first line on.
  explicit ScanFactCollector(ScanFacts& facts) : facts_(facts) {}
  // A collector of a part of an input that begins at a line start, where
  // the scan takes no attribute lines: its lines are numbered from the
  // part's first one, and what the Transforms opened before the part
  // change is kept to be settled by appendPart.
  struct Part {};
  ScanFactCollector(ScanFacts& facts, Part) : facts_(facts), part_(true) {}

  // Adds the facts of `part`, the collector of the part of the input that
  // follows the lines this one has seen, as if this one had gone on
  // through its lines. This one began at the input's first line.
  void appendPart(const ScanFactCollector& part);
  // Called for every line read, after reading it, but attribute lines,
  // with its words.
  void noteLine(const LineWords& words);
  // Called instead for `count` lines that the scan passed over and that hold
  // no "Transform": they are only counted.
  void noteLinesWithoutTransform(std::int64_t count) { facts_.lines += count; }
  // Called when that line became a record.
  void noteRecord();
  // Called for each attribute line that the record consumed.
  void noteAttributeLine() { ++facts_.lines; }
  // Called with the bytes of the text, block by block in their order.
  void noteText(std::string_view bytes);
  // Called at the text's end: the facts of its first and last bytes.
  void finishText();
  // Called for an attribute line that is not in Blender's layout.
  void noteOtherLayout() { ++facts_.otherLayoutLines; }
  // Whether a line out of Blender's layout has been seen.
  bool otherLayoutSeen() const { return facts_.otherLayoutLines > 0; }

 private:
  struct Open {
    std::int64_t line;
    bool mesh;
    std::int64_t record = 0;  // the record it is, or 0
  };
  void close();
  // How many of the open Transforms stay open after `closes` closing tags.
  std::size_t openAfter(std::size_t closes) const;
  // Keep the text's first kHeadBytes and its last kTailBytes; `bytes` follow
  // those seen before.
  void keepHead(std::string_view bytes);
  void keepTail(std::string_view bytes);
  // appendPart's share for the mesh transforms of point data.
  void appendNestedMeshPointData(const ScanFactCollector& part, std::int64_t base, std::int64_t baseRecords);

  ScanFacts& facts_;
  std::vector<Open> open_;
  bool part_ = false;
  // In a part: the closing tags met while open_ was empty, which close
  // Transforms opened before the part.
  std::size_t outerCloses_ = 0;
  // In a part: the records for which open_ held no parent, so that it is
  // the innermost of the Transforms opened before the part and still open
  // after outerCloses of them were closed; by index in facts_.records.
  struct OuterParent {
    std::size_t record;
    std::size_t outerCloses;
  };
  std::vector<OuterParent> outerParents_;
  // The first kHeadBytes of the text, and its last kTailBytes.
  static constexpr std::size_t kTailBytes = 64;
  std::string head_;
  std::string tail_;
  // In a part: the mesh transforms of point data for which open_ held no
  // parent, by line, with the closing tags met before each.
  struct OuterMesh {
    std::int64_t line;
    std::size_t outerCloses;
  };
  std::vector<OuterMesh> outerMeshPointData_;
  std::int64_t firstNestedMeshLine_ = 0;  // the line of the first one counted
};

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_SCAN_FACTS_H_
