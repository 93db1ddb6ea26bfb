/*
 * Checks the records scanned from an X3D file and returns a text for each way in which the include
 * made from them would stop POV-Ray or show something other than the points. plainIncludeWarnings
 * walks the record table once or more for each rule, collects the numbers of the records that
 * break it, and hands them to recordList, which words them. Two findings end the run at once with
 * a single warning: UTF-16 input and a table without point data. After that come the faults that
 * stop POV-Ray, and only if every value is a readable number the rules about shapes that load but
 * look wrong. Record numbers start at 1 throughout, while ScanFacts::records is indexed from 0.
 * Nothing is kept between calls.
 */
#include "run/plain_warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>

#include "include_writer/declared_names.h"
#include "include_writer/povray_number.h"
#include "run/warnings.h"
#include "scan/text_ops.h"

namespace ostrafel {
namespace {

// Records named in one warning; the rest are counted.
constexpr std::size_t kNamedRecords = 3;

std::u16string number(std::int64_t value) { return decimalText(value); }

// A value text as a warning shows it: without trailing spaces, and cut
// short when it is long (a value may be megabytes of digits).
std::u16string trimmed(std::u16string_view text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  // A text of exactly 40 characters stays whole; one of 41 becomes its first 40 and three dots.
  // The spaces are gone before the length is measured, so padding alone never causes a cut.
  constexpr std::size_t kLongest = 40;
  if (text.size() > kLongest) return std::u16string(text.substr(0, kLongest)) + u"...";
  return std::u16string(text);
}

// A record's name as the user gave it. Outside the expected layout the DEF
// slice also holds what follows the name on its line; that is cut off.
std::u16string shownName(std::u16string_view name) {
  // The prefix is 14 characters long, which is the number removed; the two must change together.
  // The order matters too: the opening quote can be taken off only once the prefix is gone, and
  // the search for the end must start behind that quote or it would cut the name to nothing. So
  // Transform DEF="pointData_001" translation=... is shown as pointData_001.
  if (name.starts_with(u"Transform DEF=")) name.remove_prefix(14);
  if (name.starts_with(u"'") || name.starts_with(u"\"")) name.remove_prefix(1);
  const std::size_t end = name.find_first_of(u"\"' \t");
  // A name also ends at a space or tab, so one that contains a space is shown up to there. Without
  // any such character the whole slice is the name.
  if (end != std::u16string_view::npos) name = name.substr(0, end);
  constexpr std::size_t kLongest = 60;
  if (name.size() > kLongest) return std::u16string(name.substr(0, kLongest)) + u"...";
  return std::u16string(name);
}

// "pointData_003" (line 40)
std::u16string recordName(const RecordTable& table, const ScanFacts& facts, std::int64_t n) {
  std::u16string text = u"\"" + shownName(table.recordAt(n).defName()) + u"\"";
  // Record n has its place at index n - 1. Where the facts hold no place for it, the name is shown
  // without a line number.
  const std::size_t i = static_cast<std::size_t>(n - 1);
  if (i < facts.records.size()) text += u" (line " + number(facts.records[i].line) + u")";
  return text;
}

// The records `numbers`, at most kNamedRecords by name, each with `detail`.
template <typename Detail>
std::u16string recordList(const RecordTable& table, const ScanFacts& facts,
                          const std::vector<std::int64_t>& numbers, Detail detail) {
  // The detail is called only for the records that are named, so a long list costs no more text
  // than a short one. With five numbers the result is three names, separated by commas, and " and
  // 2 more"; with none it is empty, which the callers rule out before they build a warning.
  std::u16string text;
  for (std::size_t i = 0; i < numbers.size() && i < kNamedRecords; ++i) {
    if (i > 0) text += u", ";
    text += recordName(table, facts, numbers[i]);
    const std::u16string more = detail(numbers[i]);
    // The space belongs to the detail: an empty one must not leave a gap before the comma.
    if (!more.empty()) text += u" " + more;
  }
  if (numbers.size() > kNamedRecords) {
    text += u" and " + number(static_cast<std::int64_t>(numbers.size() - kNamedRecords)) + u" more";
  }
  return text;
}

// POV-Ray reads a number token of 256 characters or more as "String too
// long" and stops.
constexpr std::size_t kLongestToken = 255;

// True when POV-Ray takes `text` where it expects a number. The record's
// value texts hold only ASCII number characters, so their bytes are read.
bool readsAsNumber(std::string_view text) {
  // Two conditions have to hold: the text parses, and its token is short enough. The length is
  // counted from the first character that is no blank or sign to the last that is no blank, so
  // signs in front are not part of it: a minus and 255 digits still pass the length test, a minus
  // and 256 digits do not.
  if (!povrayNumber(text)) return false;
  const std::size_t start = text.find_first_not_of(" \t+-");
  const std::size_t end = text.find_last_not_of(" \t");
  return start == std::string_view::npos || end - start + 1 <= kLongestToken;
}

// The value of one of a record's value texts, as POV-Ray reads it.
std::optional<double> valueOf(const TransformRecord& record, TransformRecord::Text text) {
  // Unlike readsAsNumber this does not look at the length: a number of 300 digits can have a value
  // here and still be listed among those that POV-Ray refuses.
  return povrayNumber(record.bytes(text));
}

// The number of the record whose Transform line is `line`; 0 for none.
std::int64_t recordOnLine(const ScanFacts& facts, std::int64_t line) {
  const std::size_t i = facts.records.indexOfLine(line);
  // The index from 0 becomes a record number from 1, which leaves 0 free to mean that no record
  // starts on that line.
  return i == RecordPlaces::npos ? 0 : static_cast<std::int64_t>(i) + 1;
}

// For lists that give names and nothing more; recordList adds nothing after a name when the detail
// is empty.
std::u16string noDetail(std::int64_t) { return std::u16string(); }

// Only a count of 1 takes the singular, so 0 reads as "0 Transform DEF= lines".
std::u16string plural(std::int64_t count, const char16_t* one, const char16_t* many) {
  return number(count) + u" " + (count == 1 ? one : many);
}

// Compares the first nine characters with ASCII capitals folded to small letters, so PointData_1
// and POINTDATA both match. The spelling pointData matches as well; the caller therefore asks only
// when the table has no point data.
bool startsWithOtherCase(const std::u16string& name) {
  static constexpr std::u16string_view kWanted = u"pointdata";
  if (name.size() < kWanted.size()) return false;
  for (std::size_t i = 0; i < kWanted.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kWanted[i]) return false;
  }
  return true;
}

// True when the outline that a prism draws through the point-data records in
// the plane of x and `second` encloses nothing: every point lies on one line
// (or all at one place). Nothing when a text is no number.
std::optional<bool> outlineIsFlat(const RecordTable& table, TransformRecord::Text second) {
  // The points are copied out first because they are needed twice: once to find the farthest from
  // the first point, once to measure each against the line between those two. One unreadable value
  // leaves the question open, as a missing point could be the one that gives the outline its area.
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
    // Squared distances are enough for a comparison. Taking the farthest point gives the longest
    // base line, so that rounding in a near neighbour does not decide the direction.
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
  // Only ASCII digits form runs; all other characters are compared by their code.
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
      // With the leading zeros passed over, the longer run is the larger number, and runs of equal
      // length compare digit by digit. No run is converted to an integer, so its length cannot
      // overflow anything. For 9 against 10 the lengths 1 and 2 decide; 007 and 7 count as equal
      // and the comparison goes on behind them.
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
  // One of the names is used up here. What is left of each is compared, not the whole sizes, since
  // leading zeros can have moved i and j apart: a name comes before a longer one that begins with
  // it, and a_007 and a_7 come before neither.
  return a.size() - i < b.size() - j;
}

}  // namespace

// Returns the warnings in the order in which the rules stand, empty if none applies. The table and
// the facts must come from the same scan, because a record number is used as an index into the
// places of the facts. Each warning starts a new rule with its own list, so a record can appear in
// several of them.
std::vector<std::u16string> plainIncludeWarnings(const RecordTable& table, const ScanFacts& facts,
                                                 std::string_view leadingBytes,
                                                 const std::u16string& baseName) {
  std::vector<std::u16string> warnings;
  if (looksLikeUtf16(leadingBytes)) {
    warnings.push_back(
        u"the file is UTF-16 text, which Ostrafel does not read: no record was found and the "
        u"include holds only its header; save the file as UTF-8 or in the system's code page");
    return warnings;
  }

  const std::int64_t count = table.pointDataCount();
  if (count == 0) {
    std::u16string text =
        u"no point data: no Transform is named pointData... (" +
        plural(facts.transformLines, u"Transform DEF= line", u"Transform DEF= lines") + u" seen, " +
        number(facts.meshTransformLines) + u" of them mesh transforms (ifs, skipped)); ";
    if (facts.meshPointDataLines > 0) {
      text +=
          u"the names pointData... are only on mesh transforms (..._ifs_TRANSFORM), as "
          u"Blender writes them with \"Hierarchy\" off: export with \"Hierarchy\" on; ";
    }
    // Records that would have counted but for the case of their letters, such as PointData_001;
    // naming them shows the user what to rename.
    std::vector<std::int64_t> otherCase;
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      if (startsWithOtherCase(table.recordAt(i).defName())) otherCase.push_back(i);
    }
    if (!otherCase.empty()) {
      text += u"the case of the letters counts: " + recordList(table, facts, otherCase, noDetail) +
              u"; ";
    }
    text +=
        u"name the objects of the curve pointData_001, pointData_002, ...; the include holds "
        u"only its header";
    warnings.push_back(text);
    return warnings;
  }

  const std::u16string prefix = identifierPrefix(baseName);
  // The numbers of the first and the last point-data record, which need not be 1 and
  // recordCount(), as other Transforms can stand before and after them. The lathe rule below
  // treats these two as its ends.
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
  std::u16string stoppingSection;
  bool attributesOnLine = false;
  bool singleQuotes = false;
  // All records are read, not only point data, because the others go into the spheres and cones
  // too. The hints about the layout are gathered only from records with an unreadable value:
  // single quotes in a record that reads well are not mentioned.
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
    // One bad point-data record is enough to stop pointArray and with it every shape. If only
    // other Transforms are bad, just the two sections that take them in are named.
    bool pointDataBad = false;
    for (std::int64_t i : notNumbers) pointDataBad = pointDataBad || isPointData(table.recordAt(i));
    stoppingSection =
        pointDataBad ? u"pointArray and every shape" : prefix + u"_spheres, " + prefix + u"_cones";
    std::u16string text =
        stoppingSection + u": values that are not numbers as POV-Ray reads them, in " +
        recordList(table, facts, notNumbers,
                   [&](std::int64_t n) {
                     const TransformRecord& r = table.recordAt(n);
                     return u"translation <" + trimmed(r.xText()) + u", " + trimmed(r.yText()) + u", " +
                            trimmed(r.zText()) + u"> scale " + u"\"" + trimmed(r.radiusText()) + u"\"";
                   }) +
        u"; " + kRefusal +
        u" (\"Expected 'numeric expression'\", or \"String too long\" for a "
        u"number of more than 255 characters). The file is probably not in "
        u"the layout that Ostrafel reads (after <Transform DEF=\"..._TRANSFORM\" one attribute "
        u"per line: translation, scale, rotation)";
    if (attributesOnLine || singleQuotes) {
      text += u"; seen instead:";
      if (attributesOnLine) text += u" attributes on the Transform line";
      if (attributesOnLine && singleQuotes) text += u",";
      if (singleQuotes) text += u" single quotes";
    }
    warnings.push_back(text);
  }

  // With 1 point-data record this warning is joined by the two for the prisms and the cubic sweep
  // further down; with 2 or 3 it is the only one about the number of points.
  if (count < 4) {
    warnings.push_back(prefix + u"_lathe: a cubic lathe needs at least 4 points, the file has " +
                       plural(count, u"point-data record", u"point-data records") + u"; " +
                       kRefusal +
                       u" (\"Prism with cubic splines must have at least four points\")");
  }

  std::vector<std::int64_t> negativeX;
  // Both ends are left out by the bounds, so a single point gives an empty loop. Records between
  // them that are not point data are skipped, as are values without a number, which the rule above
  // has reported. An x of 0 passes; -0.5 is listed.
  for (std::int64_t i = first + 1; i < last; ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    const std::optional<double> x = valueOf(r, TransformRecord::kX);
    if (x && *x < 0) negativeX.push_back(i);
  }
  if (!negativeX.empty()) {
    warnings.push_back(
        prefix +
        u"_lathe: every point but the first and the last needs x >= 0 after the sign "
        u"change (x <= 0 in the X3D file); " +
        recordList(table, facts, negativeX,
                   [&](std::int64_t n) { return u"has x " + trimmed(table.recordAt(n).xText()); }) +
        u"; " + kRefusal + u" (\"Incorrect point in lathe\")");
  }

  // Two records are already enough for both shapes: the closing point makes the outline 3 points,
  // and the sweep gets one sphere more than the 3 that a single record gives.
  if (count == 1) {
    warnings.push_back(prefix + u"_prism_z, " + prefix +
                       u"_prism_y: a linear prism needs at least 3 points, the outline of 1 "
                       u"point-data record has 2 (with the closing point); " +
                       kRefusal +
                       u" (\"Prism with linear splines must have at least three points\")");
    warnings.push_back(prefix +
                       u"_sweep_cubic: a cubic sphere sweep needs at least 4 spheres, "
                       u"1 point-data record gives 3; " +
                       kRefusal + u" (\"Too few modeling spheres for interpolation type\")");
  }

  // Outside the expected layout the records are not what the scene holds:
  // what follows would only repeat that.
  if (!notNumbers.empty()) return warnings;

  // The rest loads, but does not show what the points say.
  if (count >= 2) {
    // Each prism is judged in its own plane. The points (0,0,0), (1,2,0), (3,1,0) all have z 0, so
    // the outline in x and z is flat and _prism_z is reported, while in x and y they enclose an
    // area and _prism_y is not. A single point would count as flat in both, hence the condition on
    // count.
    for (const auto& [second, suffix, axes] :
         {std::tuple{TransformRecord::kZ, u"_prism_z", u"x and z"},
          std::tuple{TransformRecord::kY, u"_prism_y", u"x and y"}}) {
      const std::optional<bool> flat = outlineIsFlat(table, second);
      if (flat && *flat) {
        warnings.push_back(prefix + suffix + u": the outline in " + axes +
                           u" has no area (the points lie on one line in that plane), so the "
                           u"prism shows nothing");
      }
    }
  }

  std::vector<std::int64_t> negativeRadius;
  // Covers the records that are not point data as well, since the spheres include them. A radius
  // of 0 is not negative and is not listed.
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const std::optional<double> radius = valueOf(table.recordAt(i), TransformRecord::kRadius);
    if (radius && *radius < 0) negativeRadius.push_back(i);
  }
  if (!negativeRadius.empty()) {
    warnings.push_back(
        prefix + u"_sweep_cubic, " + prefix + u"_sweep_linear, " + prefix +
        u"_spheres: the radius (the x scale) is negative in " +
        recordList(
            table, facts, negativeRadius,
            [&](std::int64_t n) { return u"\"" + trimmed(table.recordAt(n).radiusText()) + u"\""; }) +
        u"; a mirrored object (scale -1) gives a sweep that POV-Ray 3.7 does not draw");
  }

  // Every radius 1, though no point is as far as that from the one before:
  // the spheres swallow their neighbours. Blender's Apply Scale does this,
  // moving the size of the objects into their meshes.
  if (count >= 2) {
    bool allOne = true;
    double longestStep = 0;
    std::optional<std::array<double, 3>> previous;
    // Stops at the first point whose radius is not exactly 1, as one such point shows that the
    // sizes were set. Steps run from one point-data record to the next, whatever stands between
    // them in the file.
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
    // The step has to stay below 1. Points at x 0, 0.5 and 1.25 have steps of 0.5 and 0.75 and
    // give the warning; a further one at 2.25 adds a step of 1 and silences it.
    if (allOne && longestStep < 1) {
      warnings.push_back(
          prefix + u"_sweep_cubic, " + prefix + u"_sweep_linear, " + prefix + u"_spheres, " +
          prefix + u"_cones: every point has the radius 1 (an x scale of 1), more than the longest "
          u"step from one point to the next, so the shapes swallow the curve; objects sized in "
          u"their meshes (Blender's Apply Scale, or scaling in Edit Mode) keep a scale of 1: give "
          u"each point its radius as its X scale in Object Mode");
    }
  }

  std::vector<std::int64_t> others;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    if (!isPointData(table.recordAt(i))) others.push_back(i);
  }
  if (!others.empty()) {
    warnings.push_back(prefix + u"_spheres, " + prefix + u"_cones: " +
                       plural(static_cast<std::int64_t>(others.size()), u"Transform that is",
                              u"Transforms that are") +
                       u" not point data joined in too: " +
                       recordList(table, facts, others, noDetail) +
                       u"; export only the points (Blender: \"Selection Only\") to leave them out");
  }

  std::vector<std::int64_t> nested;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const std::size_t place = static_cast<std::size_t>(i - 1);
    // A parentLine above 0 marks a record that lies inside another Transform. The bound on place
    // is tested first, since a record without a place cannot be looked up.
    if (isPointData(table.recordAt(i)) && place < facts.records.size() &&
        facts.records[place].parentLine > 0) {
      nested.push_back(i);
    }
  }
  if (!nested.empty()) {
    warnings.push_back(
        u"points inside another Transform: " +
        recordList(table, facts, nested,
                   [&](std::int64_t n) {
                     const RecordPlace place = facts.records[static_cast<std::size_t>(n - 1)];
                     // The parent may be a record itself, which can be named, or a Transform that
                     // is not in the table, of which only the line is known.
                     const std::int64_t parent = recordOnLine(facts, place.parentLine);
                     if (parent > 0) return u"in " + recordName(table, facts, parent);
                     return u"in the Transform of line " + number(place.parentLine);
                   }) +
        u"; their values are local to that parent, not where the point is in the scene: keep "
        u"the points unparented");
  }

  std::vector<std::int64_t> outOfOrder;
  std::u16string previousName;  // of the last point-data record, once decoded
  bool seenOne = false;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& r = table.recordAt(i);
    if (!isPointData(r)) continue;
    std::u16string name = r.defName();
    // Each name is compared with that of the point just before it in the file, not with the
    // highest so far. In the order 001, 003, 002, 004 only 002 is listed, because 004 does follow
    // 002. Equal names are in order.
    if (seenOne && namedBefore(name, previousName)) outOfOrder.push_back(i);
    previousName = std::move(name);
    seenOne = true;
  }
  if (!outOfOrder.empty()) {
    warnings.push_back(
        u"points out of the order of their names: the shapes follow the order of "
        u"the file, in which " +
        recordList(table, facts, outOfOrder,
                   [&](std::int64_t n) {
                     // Walks back over records that are not point data to the one that the loop
                     // above compared with: if record 5 is out of order and 4 is no point, record
                     // 3 is named. A listed record has a point before it, so the walk ends on one.
                     std::int64_t before = n - 1;
                     while (before > 0 && !isPointData(table.recordAt(before))) --before;
                     return u"comes after " + recordName(table, facts, before);
                   }) +
        u"; rename the points in the order of the curve, or bring them into it: the file keeps "
        u"the order in which the objects were made (in Blender an object moved into another "
        u"collection with M comes last)");
  }
  return warnings;
}

}  // namespace ostrafel
