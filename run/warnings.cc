#include "run/warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>

#include "include_writer/declared_names.h"
#include "include_writer/degenerate_cone.h"
#include "include_writer/point_data_records.h"
#include "include_writer/povray_number.h"
#include "run/curve_warnings.h"
#include "run/warning_texts.h"
#include "scan/text_ops.h"
#include "textio/code_page.h"

namespace ostrafel {
namespace {

using namespace warning_text;

// The start of a record's DEF name, decoded: a name may be megabytes long.
std::u16string nameStart(const TransformRecord& record, std::size_t characters, bool utf8) {
  return decodedNameStart(record.bytes(TransformRecord::kDefName), characters, utf8);
}

// "pointData_003" (line 40)
std::u16string recordName(const RecordTable& table, const ScanFacts& facts, bool utf8, std::int64_t n) {
  return recordNameText(table, facts, n, utf8);
}

// The records of one warning: the first kNamedRecords by number, the rest
// only counted, so that a rule that holds for a million records keeps no
// list of them.
struct RecordList {
  std::int64_t named[kNamedRecords] = {};
  std::int64_t count = 0;

  void add(std::int64_t n) {
    if (count < static_cast<std::int64_t>(kNamedRecords)) named[count] = n;
    ++count;
  }
  // Takes back the record added last.
  void dropLast() { --count; }
  bool empty() const { return count == 0; }
  // Adds the records of `later`, which all come after these.
  void append(const RecordList& later) {
    const auto laterNamed = std::min<std::int64_t>(later.count, kNamedRecords);
    for (std::int64_t i = 0; i < laterNamed; ++i) add(later.named[i]);
    count += later.count - laterNamed;
  }
};

// The records of `list`, at most kNamedRecords by name, each with `detail`.
template <typename Detail>
std::u16string recordList(const RecordTable& table, const ScanFacts& facts, bool utf8, const RecordList& list,
                          Detail detail) {
  std::u16string text;
  const auto named = std::min<std::int64_t>(list.count, kNamedRecords);
  for (std::int64_t i = 0; i < named; ++i) {
    addNamedRecord(text, recordName(table, facts, utf8, list.named[i]), detail(list.named[i]));
  }
  endRecordList(text, named, list.count);
  return text;
}

// POV-Ray reads a number token of 256 characters or more as "String too
// long" and stops.
constexpr std::size_t kLongestToken = 255;

// One of a record's value texts as POV-Ray reads it: its value, and whether
// POV-Ray takes the text where it expects a number. The record's value
// texts hold only ASCII number characters, so their bytes are read.
struct Value {
  std::optional<double> value;
  bool isNumber = false;
};
Value valueOf(const TransformRecord& record, TransformRecord::Text text) {
  std::size_t length = 0;
  Value v;
  v.value = povrayNumber(record.bytes(text), length);
  v.isNumber = v.value.has_value() && length <= kLongestToken;
  return v;
}

std::u16string noDetail(std::int64_t) { return std::u16string(); }

constexpr std::u16string_view kWanted = u"pointdata";

// Whether the outline that a prism draws through the point-data records in
// the plane of x and a second coordinate encloses nothing: every point lies
// on one line (or all at one place). The pass over the records finds the
// point farthest from the first one; `isFlat` then tests the points against
// the line between the two.
class Outline {
 public:
  explicit Outline(TransformRecord::Text second) : second_(second) {}
  TransformRecord::Text second() const { return second_; }

  void add(const std::optional<double>& x, const std::optional<double>& y) {
    if (!x || !y) {
      numbers_ = false;
      return;
    }
    if (!any_) {
      x0_ = *x;
      y0_ = *y;
      any_ = true;
    }
    if ((*x - x0_) * (*x - x0_) + (*y - y0_) * (*y - y0_) > dx_ * dx_ + dy_ * dy_) {
      dx_ = *x - x0_;
      dy_ = *y - y0_;
    }
  }
  // Takes in the points of `later`, added after these, both outlines begun
  // with the same first point: the farther of the two farthest points, the
  // earlier where they are as far.
  void append(const Outline& later) {
    numbers_ = numbers_ && later.numbers_;
    if (later.dx_ * later.dx_ + later.dy_ * later.dy_ > dx_ * dx_ + dy_ * dy_) {
      dx_ = later.dx_;
      dy_ = later.dy_;
    }
  }

  // Nothing when a text is no number or no point was added.
  std::optional<bool> isFlat(const RecordTable& table) const {
    if (!numbers_ || !any_) return std::nullopt;
    const double length2 = dx_ * dx_ + dy_ * dy_;
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      const TransformRecord record = table.recordAt(i);
      if (!isPointData(record)) continue;
      const double x = *valueOf(record, TransformRecord::kX).value;
      const double y = *valueOf(record, second_).value;
      // Twice the area of the triangle of the first point, the farthest and
      // this one, against the square of the line's length.
      if (std::fabs((x - x0_) * dy_ - (y - y0_) * dx_) > 1e-9 * length2) return false;
    }
    return true;
  }

 private:
  TransformRecord::Text second_;
  bool numbers_ = true;
  bool any_ = false;
  double x0_ = 0, y0_ = 0, dx_ = 0, dy_ = 0;
};

// A DEF name as namedBefore reads it, a character at a time: where each
// byte is a character (ansiKeepsAscii), from the bytes through a table, so
// that no name is decoded whole; otherwise decoded.
class NameCharacters {
 public:
  explicit NameCharacters(std::string_view bytes) : bytes_(bytes), byteWise_(ansiKeepsAscii()) {
    if (!byteWise_) wide_ = decodeAnsi(bytes_);
  }
  std::size_t size() const { return byteWise_ ? bytes_.size() : wide_.size(); }
  char16_t operator[](std::size_t i) const {
    return byteWise_ ? byteCharacters()[static_cast<unsigned char>(bytes_[i])] : wide_[i];
  }

 private:
  static const std::array<char16_t, 256>& byteCharacters() {
    static const std::array<char16_t, 256> table = [] {
      std::array<char16_t, 256> characters{};
      for (int b = 0; b < 256; ++b) {
        const std::u16string one = decodeAnsi(std::string(1, static_cast<char>(b)));
        characters[static_cast<std::size_t>(b)] = one.size() == 1 ? one[0] : static_cast<char16_t>(b);
      }
      return characters;
    }();
    return table;
  }
  std::string_view bytes_;
  bool byteWise_;
  std::u16string wide_;
};

// Names in the order a person reads them: runs of digits by their value, so
// that "pointData_9" comes before "pointData_10". `Name` gives characters
// with size() and [].
template <typename Name>
bool namedBeforeIn(const Name& a, const Name& b) {
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ai = i;
      std::size_t bj = j;
      while (ai < a.size() && a[ai] == u'0') ++ai;
      while (bj < b.size() && b[bj] == u'0') ++bj;
      std::size_t ae = ai;
      std::size_t be = bj;
      while (ae < a.size() && isDigit(a[ae])) ++ae;
      while (be < b.size() && isDigit(b[be])) ++be;
      if (ae - ai != be - bj) return ae - ai < be - bj;
      for (; ai < ae; ++ai, ++bj) {
        if (a[ai] != b[bj]) return a[ai] < b[bj];
      }
      i = ae;
      j = be;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

bool isAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// namedBefore of two DEF names held as bytes: ASCII bytes stand for
// themselves in every code page (no lead byte among them) and are compared
// as they are; others as the characters of NameCharacters. Names in a row
// mostly differ in their last digits: where each byte is a character of its
// own, the start that the two have in common decides nothing and is passed
// over, up to the run of digits that it may end in.
bool namedBefore(std::string_view a, std::string_view b) {
  if (ansiKeepsAscii()) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same < shorter && a[same] == b[same]) ++same;
    while (same > 0 && a[same - 1] >= '0' && a[same - 1] <= '9') --same;
    a.remove_prefix(same);
    b.remove_prefix(same);
  }
  if (isAscii(a) && isAscii(b)) return namedBeforeIn(a, b);
  return namedBeforeIn(NameCharacters(a), NameCharacters(b));
}

// What the pass over the records finds for the rules. The pass over a run of
// records needs of the records before it only the table's first point-data
// record (the outlines start from it, and it is no candidate for the rules
// that look at a record beside the one before); what else runs across the
// seam of two runs is done when the later run's pass is appended.
class RecordPass {
 public:
  RecordPass(const RecordTable& table, const ScanFacts& facts, std::int64_t first, bool cones)
      : table_(&table), facts_(&facts), first_(first), cones_(cones) {
    if (first_ == 0) return;
    const TransformRecord r = table.recordAt(first_);
    const Value x = valueOf(r, TransformRecord::kX);
    outlineZ.add(x.value, valueOf(r, TransformRecord::kZ).value);
    outlineY.add(x.value, valueOf(r, TransformRecord::kY).value);
  }
  // Passes over records from to to, which follow those passed over so far.
  void run(std::int64_t from, std::int64_t to) {
    const RecordTable& table = *table_;
    const std::vector<RecordPlaces::Marked>& marked = facts_->records.marked();
    std::size_t nextMarked = static_cast<std::size_t>(
        std::lower_bound(marked.begin(), marked.end(), static_cast<std::size_t>(from - 1),
                         [](const RecordPlaces::Marked& m, std::size_t index) { return m.index < index; }) -
        marked.begin());
    if (cones_) leftOutCones.reserve(leftOutCones.size() + static_cast<std::size_t>(to - from + 1));
    ConeEnd previousEnd;  // of the record before
    if (from > 1) previousEnd = coneEndOf(table.recordAt(from - 1));
    std::string_view previousName;  // of the last point-data record of this run
    for (std::int64_t i = from; i <= to; ++i) {
      const TransformRecord r = table.recordAt(i);
      const bool pointData = isPointData(r);
      const auto place = static_cast<std::size_t>(i - 1);
      while (nextMarked < marked.size() && marked[nextMarked].index < place) ++nextMarked;
      const RecordPlace* marks =
          nextMarked < marked.size() && marked[nextMarked].index == place ? &marked[nextMarked].place : nullptr;

      const Value x = valueOf(r, TransformRecord::kX);
      const Value y = valueOf(r, TransformRecord::kY);
      const Value z = valueOf(r, TransformRecord::kZ);
      const Value radius = valueOf(r, TransformRecord::kRadius);
      if (cones_) {
        ConeEnd end;
        if (x.value && y.value && z.value) end = ConeEnd{true, *x.value, *y.value, *z.value};
        if (i > 1) leftOutCones.push_back(isDegenerateCone(table.recordAt(i - 1), previousEnd, r, end));
        previousEnd = end;
      }
      if (!(x.isNumber && y.isNumber && z.isNumber && radius.isNumber)) {
        notNumbers.add(i);
        pointDataBad = pointDataBad || pointData;
        if (marks != nullptr) {
          attributesOnLine = attributesOnLine || marks->attributesOnTransformLine;
          singleQuotes = singleQuotes || marks->singleQuotes;
        }
      }
      if (radius.value && *radius.value < 0) negativeRadius.add(i);
      if (!pointData) {
        others.add(i);
        continue;
      }

      if (firstHere_ == 0) firstHere_ = i;
      if (i != first_) {
        if (x.value && *x.value < 0) {
          negativeX.add(i);
          lastNegativeX = i;
        }
        // The first point-data record of a run is compared when the run is
        // appended to the one before.
        if (i != firstHere_ && namedBefore(r.bytes(TransformRecord::kDefName), previousName)) {
          outOfOrder.add(i);
        }
      }
      last = i;
      previousName = r.bytes(TransformRecord::kDefName);
      outlineZ.add(x.value, z.value);
      outlineY.add(x.value, y.value);
      if (allRadiusOne) {
        allRadiusOne = radius.value && *radius.value == 1 && x.value && y.value && z.value;
        if (allRadiusOne) {
          const std::array<double, 3> point{*x.value, *y.value, *z.value};
          if (previousPoint) {
            longestStep = std::max(longestStep, distance(*previousPoint, point));
          } else {
            firstPoint_ = point;
          }
          previousPoint = point;
        }
      }
      if (marks != nullptr && marks->parentLine > 0) nested.add(i);
    }
  }

  // Takes in the pass over the records that follow these.
  void append(RecordPass& later) {
    const RecordTable& table = *table_;
    if (later.firstHere_ != 0 && later.firstHere_ != first_ && last != 0 &&
        namedBefore(table.recordAt(later.firstHere_).bytes(TransformRecord::kDefName),
                    table.recordAt(last).bytes(TransformRecord::kDefName))) {
      outOfOrder.add(later.firstHere_);
    }
    notNumbers.append(later.notNumbers);
    pointDataBad = pointDataBad || later.pointDataBad;
    attributesOnLine = attributesOnLine || later.attributesOnLine;
    singleQuotes = singleQuotes || later.singleQuotes;
    negativeX.append(later.negativeX);
    if (later.lastNegativeX != 0) lastNegativeX = later.lastNegativeX;
    negativeRadius.append(later.negativeRadius);
    others.append(later.others);
    nested.append(later.nested);
    outOfOrder.append(later.outOfOrder);
    outlineZ.append(later.outlineZ);
    outlineY.append(later.outlineY);
    if (allRadiusOne && later.allRadiusOne && previousPoint && later.firstPoint_) {
      longestStep = std::max(longestStep, distance(*previousPoint, *later.firstPoint_));
    }
    allRadiusOne = allRadiusOne && later.allRadiusOne;
    longestStep = std::max(longestStep, later.longestStep);
    if (firstHere_ == 0) {
      firstHere_ = later.firstHere_;
      firstPoint_ = later.firstPoint_;
    }
    if (later.previousPoint) previousPoint = later.previousPoint;
    if (later.last != 0) last = later.last;
    leftOutCones.insert(leftOutCones.end(), later.leftOutCones.begin(), later.leftOutCones.end());
  }

  RecordList notNumbers;      // values that are no numbers: the first section that holds one stops POV-Ray
  bool pointDataBad = false;  // among them a point-data record
  bool attributesOnLine = false;
  bool singleQuotes = false;
  RecordList negativeX;  // point-data records but the first and the last with x < 0
  std::int64_t lastNegativeX = 0;
  RecordList negativeRadius;
  RecordList others;  // records that are no point data
  RecordList nested;
  RecordList outOfOrder;
  Outline outlineZ{TransformRecord::kZ}, outlineY{TransformRecord::kY};
  // Every point-data radius 1 so far, and the longest step between points.
  bool allRadiusOne = true;
  double longestStep = 0;
  std::optional<std::array<double, 3>> previousPoint;
  std::int64_t last = 0;  // the last point-data record
  // For each record but the first, whether the cone from the one before it
  // is left out; only when asked for.
  std::vector<bool> leftOutCones;

 private:
  static double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  const RecordTable* table_;
  const ScanFacts* facts_;
  std::int64_t first_;  // the table's first point-data record
  bool cones_;
  std::int64_t firstHere_ = 0;  // the first point-data record passed over
  std::optional<std::array<double, 3>> firstPoint_;  // its point, while every radius is 1
};

}  // namespace

bool looksLikeUtf16(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    return true;
  }
  const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 32);
  if (pairs < 2) return false;
  // Little-endian ASCII has its zero in the second byte of each pair.
  for (std::size_t zero = 0; zero < 2; ++zero) {
    bool all = true;
    for (std::size_t i = 0; i < pairs && all; ++i) {
      const unsigned char z = byte(2 * i + zero);
      const unsigned char a = byte(2 * i + 1 - zero);
      all = z == 0 && a != 0 && a < 0x80;
    }
    if (all) return true;
  }
  return false;
}

std::vector<std::u16string> includeWarnings(const RecordTable& table, const ScanFacts& facts,
                                            std::string_view leadingBytes,
                                            const std::u16string& baseName, PointArrayForm form,
                                            std::vector<bool>* leftOutCones) {
  std::vector<std::u16string> warnings;
  const bool utf8 = namesAreUtf8(table);
  if (looksLikeUtf16(leadingBytes)) {
    warnings.push_back(utf16File());
    return warnings;
  }

  const std::int64_t count = table.pointDataCount();
  if (count == 0) {
    RecordList otherCase;
    std::int64_t instance = 0;
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      if (startsWithOtherCase(nameStart(table.recordAt(i), kWanted.size(), utf8))) otherCase.add(i);
      if (instance == 0 && table.recordAt(i).bytes(TransformRecord::kDefName).find("pointData") !=
                               std::string_view::npos) {
        instance = i;
      }
    }
    warnings.push_back(noPointData(facts.transformLines, facts.meshTransformLines, facts.meshPointDataLines,
                                   instance == 0 ? std::u16string() : recordName(table, facts, utf8, instance),
                                   otherCase.empty() ? std::u16string()
                                                     : recordList(table, facts, utf8, otherCase, noDetail)));
    return warnings;
  }

  // One pass over the records for every rule: each value text is read once,
  // on this thread (a few milliseconds for 30,000 records, under a tenth of
  // a second for a million).
  RecordPass pass(table, facts, firstPointData(table), leftOutCones != nullptr);
  pass.run(1, table.recordCount());
  // The last point-data record is an end of the lathe, as the first is.
  if (pass.lastNegativeX != 0 && pass.lastNegativeX == pass.last) pass.negativeX.dropLast();
  if (leftOutCones != nullptr) *leftOutCones = std::move(pass.leftOutCones);
  const RecordList& notNumbers = pass.notNumbers;
  const RecordList& negativeX = pass.negativeX;
  const RecordList& negativeRadius = pass.negativeRadius;
  const RecordList& others = pass.others;
  const RecordList& nested = pass.nested;
  const RecordList& outOfOrder = pass.outOfOrder;
  const Outline& outlineZ = pass.outlineZ;
  const Outline& outlineY = pass.outlineY;

  const std::u16string prefix = identifierPrefix(baseName);
  if (!notNumbers.empty()) {
    warnings.push_back(warning_text::notNumbers(
        prefix, pass.pointDataBad,
        recordList(table, facts, utf8, notNumbers,
                   [&](std::int64_t n) {
                     const TransformRecord r = table.recordAt(n);
                     const std::u16string x = trimmed(r.xText()), y = trimmed(r.yText()),
                                          z = trimmed(r.zText()), radius = trimmed(r.radiusText());
                     std::u16string text;
                     text.reserve(x.size() + y.size() + z.size() + radius.size() + 32);
                     text.append(u"translation <").append(x).append(u", ").append(y).append(u", ");
                     text.append(z).append(u"> scale \"").append(radius).append(u"\"");
                     return text;
                   }),
        pass.attributesOnLine, pass.singleQuotes));
  }

  if (count < 4) {
    warnings.push_back(latheTooFewPoints(prefix, count));
  }

  if (!negativeX.empty()) {
    warnings.push_back(latheNegativeX(
        prefix, recordList(table, facts, utf8, negativeX, [&](std::int64_t n) {
          return u"has x " + trimmed(table.recordAt(n).xText());
        })));
  }

  if (count == 1) {
    warnings.push_back(prismsTooFewPoints(prefix));
    warnings.push_back(cubicSweepTooFewSpheres(prefix));
  }

  // Outside the expected layout the records are not what the scene holds:
  // what follows would only repeat that.
  if (!notNumbers.empty()) return warnings;

  // The rest loads, but does not show what the points say.
  if (count >= 2) {
    for (const auto& [outline, suffix, axes] :
         {std::tuple{&outlineZ, u"_prism_z", u"x and z"}, std::tuple{&outlineY, u"_prism_y", u"x and y"}}) {
      const std::optional<bool> flat = outline->isFlat(table);
      if (flat && *flat) {
        warnings.push_back(flatOutline(prefix, suffix, axes));
      }
    }
  }

  for (std::u16string& warning : curveWarnings(table, facts, prefix, utf8)) {
    warnings.push_back(std::move(warning));
  }

  // POV-Ray 3.8 draws a sweep of negative radii; 3.7 does not.
  if (!negativeRadius.empty() && form == PointArrayForm::vectorsOnly) {
    warnings.push_back(negativeRadii(
        prefix, recordList(table, facts, utf8, negativeRadius, [&](std::int64_t n) {
          return u"\"" + trimmed(table.recordAt(n).radiusText()) + u"\"";
        })));
  }

  // Every radius 1, though no point is as far as that from the one before:
  // the spheres swallow their neighbours. Blender's Apply Scale does this,
  // moving the size of the objects into their meshes.
  if (count >= 2 && pass.allRadiusOne && pass.longestStep < 1) {
    warnings.push_back(everyRadiusOne(prefix, facts.meshPointDataLines == 0));
  }

  if (!others.empty()) {
    warnings.push_back(
        notPointDataJoinedIn(prefix, others.count, recordList(table, facts, utf8, others, noDetail)));
  }

  if (!nested.empty()) {
    warnings.push_back(pointsInsideAnotherTransform(
        recordList(table, facts, utf8, nested,
                   [&](std::int64_t n) {
                     const RecordPlace place = facts.records[static_cast<std::size_t>(n - 1)];
                     const std::size_t parent = facts.records.indexOfLine(place.parentLine);
                     if (parent != RecordPlaces::npos) {
                       return u"in " + recordName(table, facts, utf8, static_cast<std::int64_t>(parent) + 1);
                     }
                     return u"in the Transform of line " + number(place.parentLine);
                   })));
  }

  if (!outOfOrder.empty()) {
    warnings.push_back(pointsOutOfOrder(
        recordList(table, facts, utf8, outOfOrder,
                   [&](std::int64_t n) {
                     std::int64_t before = n - 1;
                     while (before > 0 && !isPointData(table.recordAt(before))) --before;
                     return u"comes after " + recordName(table, facts, utf8, before);
                   })));
  }
  return warnings;
}

}  // namespace ostrafel
