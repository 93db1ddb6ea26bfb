#include "testing/reference/plain_warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>

#include "include_writer/degenerate_cone.h"
#include "include_writer/povray_number.h"
#include "povray_rules/record_names.h"
#include "povray_rules/warning_texts.h"
#include "povray_rules/warnings.h"

namespace ostrafel {
namespace {

using namespace warning_text;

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

// The records of `table` for which `holds` is true, in order.
template <typename Holds>
RecordList recordsWhere(const RecordTable& table, Holds holds) {
  RecordList list;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    if (holds(i, table.recordAt(i))) list.add(i);
  }
  return list;
}

void findNoPointData(const RecordTable& table, IncludeFacts& found) {
  found.otherCase = recordsWhere(table, [](std::int64_t, const TransformRecord& r) {
    return startsWithOtherCase(r.defName());
  });
  // A record that holds the name elsewhere: the object that instances copy.
  for (std::int64_t i = 1; i <= table.recordCount() && found.instance == 0; ++i) {
    if (table.recordAt(i).defName().find(u"pointData") != std::u16string::npos) found.instance = i;
  }
}

// Values that are no numbers: the first section that holds one stops POV-Ray.
void findNotNumbers(const RecordTable& table, IncludeFacts& found) {
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (readsAsNumber(r.bytes(TransformRecord::kX)) && readsAsNumber(r.bytes(TransformRecord::kY)) &&
        readsAsNumber(r.bytes(TransformRecord::kZ)) && readsAsNumber(r.bytes(TransformRecord::kRadius))) {
      continue;
    }
    found.notNumbers.add(i);
    found.pointDataBad = found.pointDataBad || isPointData(r);
  }
}

// Every radius 1, though no point is as far as that from the one before.
bool everyRadiusOneAndClose(const RecordTable& table) {
  double longestStep = 0;
  std::optional<std::array<double, 3>> previous;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    const std::optional<double> radius = valueOf(r, TransformRecord::kRadius);
    const std::optional<double> x = valueOf(r, TransformRecord::kX);
    const std::optional<double> y = valueOf(r, TransformRecord::kY);
    const std::optional<double> z = valueOf(r, TransformRecord::kZ);
    if (!(radius && *radius == 1 && x && y && z)) return false;
    if (previous) {
      const double dx = *x - (*previous)[0];
      const double dy = *y - (*previous)[1];
      const double dz = *z - (*previous)[2];
      longestStep = std::max(longestStep, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    previous = std::array<double, 3>{*x, *y, *z};
  }
  return longestStep < 1;
}

// Every point-data record at the position of the first, each coordinate a
// number.
bool allAtOnePlace(const RecordTable& table) {
  std::optional<std::array<double, 3>> first;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    const std::optional<double> x = valueOf(r, TransformRecord::kX);
    const std::optional<double> y = valueOf(r, TransformRecord::kY);
    const std::optional<double> z = valueOf(r, TransformRecord::kZ);
    if (!(x && y && z)) return false;
    const std::array<double, 3> point{*x, *y, *z};
    if (!first) first = point;
    if (point != *first) return false;
  }
  return true;
}

}  // namespace

IncludeFacts plainIncludeFacts(const RecordTable& table, const ScanFacts& facts, std::string_view leadingBytes) {
  IncludeFacts found;
  found.utf8Names = namesAreUtf8(table);
  found.utf16 = looksLikeUtf16(leadingBytes);
  if (found.utf16) return found;
  found.pointData = table.pointDataCount();
  if (found.pointData == 0) {
    findNoPointData(table, found);
    return found;
  }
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
  findNotNumbers(table, found);
  found.negativeX = recordsWhere(table, [&](std::int64_t i, const TransformRecord& r) {
    const std::optional<double> x = valueOf(r, TransformRecord::kX);
    return i > first && i < last && isPointData(r) && x && *x < 0;
  });
  found.flatZ = outlineIsFlat(table, TransformRecord::kZ).value_or(false);
  found.flatY = outlineIsFlat(table, TransformRecord::kY).value_or(false);
  const auto negative = [](const TransformRecord& r) {
    const std::optional<double> radius = valueOf(r, TransformRecord::kRadius);
    return radius && *radius < 0;
  };
  found.negativeRadius = recordsWhere(table, [&](std::int64_t, const TransformRecord& r) {
    return isPointData(r) && negative(r);
  });
  found.negativeOtherRadius = recordsWhere(table, [&](std::int64_t, const TransformRecord& r) {
    return !isPointData(r) && negative(r);
  });
  found.onePlace = found.pointData >= 2 && allAtOnePlace(table);
  found.noCones = table.recordCount() >= 2;
  for (std::int64_t i = 1; i < table.recordCount(); ++i) {
    if (!isDegenerateCone(table.recordAt(i), table.recordAt(i + 1))) found.noCones = false;
  }
  found.allRadiusOne = found.pointData >= 2 && everyRadiusOneAndClose(table);
  found.others = recordsWhere(table, [](std::int64_t, const TransformRecord& r) { return !isPointData(r); });
  found.nested = recordsWhere(table, [&](std::int64_t i, const TransformRecord& r) {
    const std::size_t place = static_cast<std::size_t>(i - 1);
    return isPointData(r) && place < facts.records.size() && facts.records[place].parentLine > 0;
  });
  std::u16string previousName;  // of the last point-data record, once decoded
  bool seenOne = false;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    std::u16string name = r.defName();
    if (seenOne && namedBefore(name, previousName)) found.outOfOrder.add(i);
    previousName = std::move(name);
    seenOne = true;
  }
  found.curve = findCurveFacts(table);
  return found;
}

std::vector<std::u16string> plainIncludeWarnings(const RecordTable& table, const ScanFacts& facts,
                                                 std::string_view leadingBytes, const std::u16string& baseName,
                                                 PointArrayForm form) {
  return warningTexts(plainIncludeFacts(table, facts, leadingBytes), table, facts, baseName, form);
}

}  // namespace ostrafel
