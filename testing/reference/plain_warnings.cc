#include "testing/reference/plain_warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>

#include "include_writer/declared_names.h"
#include "include_writer/povray_number.h"
#include "run/curve_warnings.h"
#include "run/warning_texts.h"
#include "run/warnings.h"
#include "scan/text_ops.h"

namespace ostrafel {
namespace {

using namespace warning_text;

// "pointData_003" (line 40)
std::u16string recordName(const RecordTable& table, const ScanFacts& facts, bool utf8, std::int64_t n) {
  const TransformRecord& record = table.recordAt(n);
  std::u16string text =
      u"\"" + shownName(utf8 ? decodedNameStart(record.bytes(TransformRecord::kDefName), std::string::npos, true)
                             : record.defName()) +
      u"\"";
  const std::size_t i = static_cast<std::size_t>(n - 1);
  if (i < facts.records.size()) text += u" (line " + number(facts.records[i].line) + u")";
  return text;
}

// The records `numbers`, at most kNamedRecords by name, each with `detail`.
template <typename Detail>
std::u16string recordList(const RecordTable& table, const ScanFacts& facts, bool utf8,
                          const std::vector<std::int64_t>& numbers, Detail detail) {
  std::u16string text;
  const std::size_t named = std::min(numbers.size(), kNamedRecords);
  for (std::size_t i = 0; i < named; ++i) {
    addNamedRecord(text, recordName(table, facts, utf8, numbers[i]), detail(numbers[i]));
  }
  endRecordList(text, static_cast<std::int64_t>(named), static_cast<std::int64_t>(numbers.size()));
  return text;
}

// POV-Ray reads a number token of 256 characters or more as "String too
// long" and stops.
constexpr std::size_t kLongestToken = 255;

// True when POV-Ray takes `text` where it expects a number. The record's
// value texts hold only ASCII number characters, so their bytes are read.
bool readsAsNumber(std::string_view text) {
  if (!povrayNumber(text)) return false;
  const std::size_t start = text.find_first_not_of(" \t+-");
  const std::size_t end = text.find_last_not_of(" \t");
  return start == std::string_view::npos || end - start + 1 <= kLongestToken;
}

// The value of one of a record's value texts, as POV-Ray reads it.
std::optional<double> valueOf(const TransformRecord& record, TransformRecord::Text text) {
  return povrayNumber(record.bytes(text));
}

// The number of the record whose Transform line is `line`; 0 for none.
std::int64_t recordOnLine(const ScanFacts& facts, std::int64_t line) {
  const std::size_t i = facts.records.indexOfLine(line);
  return i == RecordPlaces::npos ? 0 : static_cast<std::int64_t>(i) + 1;
}

std::u16string noDetail(std::int64_t) { return std::u16string(); }

// True when the outline that a prism draws through the point-data records in
// the plane of x and `second` encloses nothing: every point lies on one line
// (or all at one place). Nothing when a text is no number.
std::optional<bool> outlineIsFlat(const RecordTable& table, TransformRecord::Text second) {
  std::vector<std::pair<double, double>> points;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& record = table.recordAt(i);
    if (!isPointData(record)) continue;
    const std::optional<double> x = valueOf(record, TransformRecord::kX);
    const std::optional<double> y = valueOf(record, second);
    if (!x || !y) return std::nullopt;
    points.emplace_back(*x, *y);
  }
  if (points.empty()) return std::nullopt;
  // The line from the first point to the one farthest from it.
  const auto [x0, y0] = points.front();
  double dx = 0;
  double dy = 0;
  for (const auto& [x, y] : points) {
    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) > dx * dx + dy * dy) {
      dx = x - x0;
      dy = y - y0;
    }
  }
  const double length2 = dx * dx + dy * dy;
  for (const auto& [x, y] : points) {
    // Twice the area of the triangle of the first point, the farthest and
    // this one, against the square of the line's length.
    if (std::fabs((x - x0) * dy - (y - y0) * dx) > 1e-9 * length2) return false;
  }
  return true;
}

// Names in the order a person reads them: runs of digits by their value, so
// that "pointData_9" comes before "pointData_10".
bool namedBefore(std::u16string_view a, std::u16string_view b) {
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
      const int order = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
      if (order != 0) return order < 0;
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

}  // namespace

std::vector<std::u16string> plainIncludeWarnings(const RecordTable& table, const ScanFacts& facts,
                                                 std::string_view leadingBytes,
                                                 const std::u16string& baseName, PointArrayForm form) {
  std::vector<std::u16string> warnings;
  const bool utf8 = namesAreUtf8(table);
  if (looksLikeUtf16(leadingBytes)) {
    warnings.push_back(utf16File());
    return warnings;
  }

  const std::int64_t count = table.pointDataCount();
  if (count == 0) {
    std::vector<std::int64_t> otherCase;
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      if (startsWithOtherCase(table.recordAt(i).defName())) otherCase.push_back(i);
    }
    // A record that holds the name elsewhere: the object that instances copy.
    std::u16string instance;
    for (std::int64_t i = 1; i <= table.recordCount() && instance.empty(); ++i) {
      if (table.recordAt(i).defName().find(u"pointData") != std::u16string::npos) {
        instance = recordName(table, facts, utf8, i);
      }
    }
    warnings.push_back(noPointData(facts.transformLines, facts.meshTransformLines, facts.meshPointDataLines, instance,
                                   otherCase.empty() ? std::u16string()
                                                     : recordList(table, facts, utf8, otherCase, noDetail)));
    return warnings;
  }

  const std::u16string prefix = identifierPrefix(baseName);
  const std::int64_t first = [&] {
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      if (isPointData(table.recordAt(i))) return i;
    }
    return std::int64_t{0};
  }();
  const std::int64_t last = [&] {
    for (std::int64_t i = table.recordCount(); i >= 1; --i) {
      if (isPointData(table.recordAt(i))) return i;
    }
    return std::int64_t{0};
  }();

  // Values that are no numbers: the first section that holds one stops
  // POV-Ray.
  std::vector<std::int64_t> notNumbers;
  bool attributesOnLine = false;
  bool singleQuotes = false;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    const bool x = readsAsNumber(r.bytes(TransformRecord::kX));
    const bool y = readsAsNumber(r.bytes(TransformRecord::kY));
    const bool z = readsAsNumber(r.bytes(TransformRecord::kZ));
    const bool radius = readsAsNumber(r.bytes(TransformRecord::kRadius));
    if (x && y && z && radius) continue;
    notNumbers.push_back(i);
    const std::size_t place = static_cast<std::size_t>(i - 1);
    if (place < facts.records.size()) {
      attributesOnLine = attributesOnLine || facts.records[place].attributesOnTransformLine;
      singleQuotes = singleQuotes || facts.records[place].singleQuotes;
    }
  }
  if (!notNumbers.empty()) {
    bool pointDataBad = false;
    for (std::int64_t i : notNumbers) pointDataBad = pointDataBad || isPointData(table.recordAt(i));
    warnings.push_back(warning_text::notNumbers(
        prefix, pointDataBad,
        recordList(table, facts, utf8, notNumbers,
                   [&](std::int64_t n) {
                     const TransformRecord& r = table.recordAt(n);
                     return u"translation <" + trimmed(r.xText()) + u", " + trimmed(r.yText()) + u", " +
                            trimmed(r.zText()) + u"> scale " + u"\"" + trimmed(r.radiusText()) + u"\"";
                   }),
        attributesOnLine, singleQuotes));
  }

  if (count < 4) {
    warnings.push_back(latheTooFewPoints(prefix, count));
  }

  std::vector<std::int64_t> negativeX;
  for (std::int64_t i = first + 1; i < last; ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    const std::optional<double> x = valueOf(r, TransformRecord::kX);
    if (x && *x < 0) negativeX.push_back(i);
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
    for (const auto& [second, suffix, axes] :
         {std::tuple{TransformRecord::kZ, u"_prism_z", u"x and z"},
          std::tuple{TransformRecord::kY, u"_prism_y", u"x and y"}}) {
      const std::optional<bool> flat = outlineIsFlat(table, second);
      if (flat && *flat) {
        warnings.push_back(flatOutline(prefix, suffix, axes));
      }
    }
  }

  std::vector<std::int64_t> negativeRadius;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const std::optional<double> radius = valueOf(table.recordAt(i), TransformRecord::kRadius);
    if (radius && *radius < 0) negativeRadius.push_back(i);
  }
  for (std::u16string& warning : curveWarnings(table, facts, prefix, utf8)) {
    warnings.push_back(std::move(warning));
  }

  if (!negativeRadius.empty() && form == PointArrayForm::vectorsOnly) {
    warnings.push_back(negativeRadii(
        prefix, recordList(table, facts, utf8, negativeRadius, [&](std::int64_t n) {
          return u"\"" + trimmed(table.recordAt(n).radiusText()) + u"\"";
        })));
  }

  // Every radius 1, though no point is as far as that from the one before:
  // the spheres swallow their neighbours. Blender's Apply Scale does this,
  // moving the size of the objects into their meshes.
  if (count >= 2) {
    bool allOne = true;
    double longestStep = 0;
    std::optional<std::array<double, 3>> previous;
    for (std::int64_t i = 1; i <= table.recordCount() && allOne; ++i) {
      const TransformRecord& r = table.recordAt(i);
      if (!isPointData(r)) continue;
      const std::optional<double> radius = valueOf(r, TransformRecord::kRadius);
      const std::optional<double> x = valueOf(r, TransformRecord::kX);
      const std::optional<double> y = valueOf(r, TransformRecord::kY);
      const std::optional<double> z = valueOf(r, TransformRecord::kZ);
      allOne = radius && *radius == 1 && x && y && z;
      if (!allOne) break;
      if (previous) {
        const double dx = *x - (*previous)[0];
        const double dy = *y - (*previous)[1];
        const double dz = *z - (*previous)[2];
        longestStep = std::max(longestStep, std::sqrt(dx * dx + dy * dy + dz * dz));
      }
      previous = std::array<double, 3>{*x, *y, *z};
    }
    if (allOne && longestStep < 1) {
      warnings.push_back(everyRadiusOne(prefix, facts.meshPointDataLines == 0));
    }
  }

  std::vector<std::int64_t> others;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    if (!isPointData(table.recordAt(i))) others.push_back(i);
  }
  if (!others.empty()) {
    warnings.push_back(notPointDataJoinedIn(prefix, static_cast<std::int64_t>(others.size()),
                                            recordList(table, facts, utf8, others, noDetail)));
  }

  std::vector<std::int64_t> nested;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const std::size_t place = static_cast<std::size_t>(i - 1);
    if (isPointData(table.recordAt(i)) && place < facts.records.size() &&
        facts.records[place].parentLine > 0) {
      nested.push_back(i);
    }
  }
  if (!nested.empty()) {
    warnings.push_back(pointsInsideAnotherTransform(
        recordList(table, facts, utf8, nested,
                   [&](std::int64_t n) {
                     const RecordPlace place = facts.records[static_cast<std::size_t>(n - 1)];
                     const std::int64_t parent = recordOnLine(facts, place.parentLine);
                     if (parent > 0) return u"in " + recordName(table, facts, utf8, parent);
                     return u"in the Transform of line " + number(place.parentLine);
                   })));
  }

  std::vector<std::int64_t> outOfOrder;
  std::u16string previousName;  // of the last point-data record, once decoded
  bool seenOne = false;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    std::u16string name = r.defName();
    if (seenOne && namedBefore(name, previousName)) outOfOrder.push_back(i);
    previousName = std::move(name);
    seenOne = true;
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
