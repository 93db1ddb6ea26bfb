/*
 * Builds the text of a POV-Ray include in memory from a record table. plainInclude first copies
 * the table into WideRecords, then finds the first, the last and the number of point-data records,
 * and writes the sections in a fixed order through one PlainWriter, whose bytes_ is the result.
 * Array, prisms, lathe and sweeps take the point-data records alone, while spheres and cones take
 * the other records too. degenerate decides which cones are left out.
 */
#include "testing/reference/plain_include.h"

#include <cmath>
#include <vector>

#include "include_writer/declared_names.h"
#include "include_writer/povray_number.h"
#include "scan/text_ops.h"
#include "text/code_page.h"

namespace ostrafel {
namespace {

// The texts of one record, wide, as the scanner's records once held them.
struct WideRecord {
  // positionText is the finished vector "<x, y, z> ", closing space included, so sections paste it
  // in as it stands.
  std::u16string defName, xText, yText, zText, positionText, radiusText;
  bool pointData;
};

// Puts each line together as wide text, from its pieces, then writes it in
// the code page with CR LF. The line is put together in one string that
// every line reuses.
class PlainWriter {
 public:
  template <typename... Pieces>
  void writeLine(const Pieces&... pieces) {
    line_.clear();
    (line_.append(std::u16string_view(pieces)), ...);
    // bytes_ already holds the earlier lines, so this counts on encodeAnsi adding to its target,
    // not replacing it.
    encodeAnsi(line_, bytes_);
    bytes_ += "\r\n";
  }
  std::string bytes_;

 private:
  std::u16string line_;
};

// Compares by value where it can: "1.0" and "1.000" differ as text but lie at distance 0, so the
// cone is left out. If one of the six coordinates is no number, no distance exists and only
// identical position texts count as the same place.
bool degenerate(const WideRecord& from, const WideRecord& to) {
  const auto fx = povrayNumber(from.xText), fy = povrayNumber(from.yText), fz = povrayNumber(from.zText);
  const auto tx = povrayNumber(to.xText), ty = povrayNumber(to.yText), tz = povrayNumber(to.zText);
  if (!(fx && fy && fz && tx && ty && tz)) return from.positionText == to.positionText;
  const double dx = *fx - *tx, dy = *fy - *ty, dz = *fz - *tz;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-10;
}

}  // namespace

std::string plainInclude(const RecordTable& table, const std::u16string& baseName) {
  std::vector<WideRecord> records(static_cast<std::size_t>(table.recordCount()));
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord r = table.recordAt(i);
    // The table counts from 1 and the vector from 0, so record 1 lands in slot 0.
    WideRecord& w = records[static_cast<std::size_t>(i - 1)];
    w.defName = r.defName();
    w.xText = r.xText();
    w.yText = r.yText();
    w.zText = r.zText();
    // The 7 is the punctuation: "<" is 1, each ", " is 2 and "> " is 2.
    w.positionText.reserve(7 + w.xText.size() + w.yText.size() + w.zText.size());
    w.positionText.append(u"<").append(w.xText).append(u", ").append(w.yText).append(u", ").append(w.zText).append(
        u"> ");
    w.radiusText = r.radiusText();
    w.pointData = w.defName.starts_with(u"pointData");
  }
  // first and last are vector indexes, and -1 means that no point data was found. They may be used
  // as indexes only after the return for count 0 below.
  std::int64_t first = -1, last = -1, count = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i].pointData) continue;
    if (first < 0) first = static_cast<std::int64_t>(i);
    last = static_cast<std::int64_t>(i);
    ++count;
  }
  const std::u16string prefix = identifierPrefix(baseName);
  PlainWriter w;
  // Room for the fixed lines and about what a record's lines take.
  w.bytes_.reserve(1024 + records.size() * 400);
  w.writeLine(u"//   pointData from ", commentName(baseName), u".x3d");
  // The "\r" inside the text comes before the CR LF that writeLine adds, so this line ends in CR
  // CR LF.
  w.writeLine(u"//   p.wendlo 8.8.2023\r");
  w.writeLine(u"//   note: lathe requires positive x for all points");
  w.writeLine(u"//         prisms are plotted on z plane and extrude in y");
  w.writeLine(u"\r");
  w.writeLine(u"\r");
  // Without point data the include ends after the header, even if the table has other records that
  // spheres and cones could show.
  if (count == 0) return w.bytes_;

  w.writeLine(u"//--- pointArray ");
  w.writeLine(u"#declare pointDataCount = ", decimalText(count), u" ;");
  w.writeLine(u"#declare pointArray = array mixed [pointDataCount][2] ;");
  // k moves on only for point data, so the array indexes run from 0 to count - 1 without gaps,
  // whatever records lie between.
  std::int64_t k = 0;
  for (const WideRecord& r : records) {
    if (!r.pointData) continue;
    const std::u16string index = decimalText(k++);
    w.writeLine(u"#declare pointArray[", index, u"][0] = ", r.positionText, u" ;");
    w.writeLine(u"#declare pointArray[", index, u"][1] = ", r.radiusText, u" ;");
  }

  for (const bool z : {true, false}) {
    const auto point = [&](const WideRecord& r, std::u16string_view comma) {
      w.writeLine(u"    <", r.xText, u",", z ? r.zText : r.yText, u">", comma);
    };
    w.writeLine(u"\r");
    w.writeLine(z ? u"//--- prism Z" : u"//--- prism Y");
    w.writeLine(u"#declare ", prefix, z ? u"_prism_z =" : u"_prism_y =");
    w.writeLine(u"prism {");
    w.writeLine(u"    linear_spline");
    // One more than count, because the first point is written again at the end to close the
    // outline: 3 records give 4 points.
    w.writeLine(u"    0, 1, ", decimalText(count + 1), u",");
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (!records[i].pointData) continue;
      point(records[i], i + 1 < records.size() ? u"," : u"");
    }
    point(records[static_cast<std::size_t>(first)], u"");
    w.writeLine(u"}");
  }

  w.writeLine(u"");
  w.writeLine(u"//--- lathe");
  w.writeLine(u"#declare ", prefix, u"_lathe =");
  w.writeLine(u"lathe{ ");
  w.writeLine(u"      cubic_spline");
  w.writeLine(u"      ", decimalText(count), u",");
  // Stops at the last point-data record, so the comma test i < last leaves just the final point
  // without one. The lathe's curve is not closed, hence plain count above.
  for (std::int64_t i = 0; i <= last; ++i) {
    const WideRecord& r = records[static_cast<std::size_t>(i)];
    if (!r.pointData) continue;
    w.writeLine(u"      <", r.xText, u",", r.yText, u">", i < last ? u", " : u"");
  }
  w.writeLine(u"      }");

  for (const bool cubic : {true, false}) {
    const auto sphere = [&](const WideRecord& r, std::u16string_view comma) {
      w.writeLine(u"     ", r.positionText, u", ", r.radiusText, u"*sf", comma);
    };
    w.writeLine(u"");
    w.writeLine(cubic ? u"//--- cubic spline sweep" : u"//--- linear spline sweep");
    // The radii below are written as "radius*sf", so sf has to be declared before the sweep that
    // uses it.
    w.writeLine(u"#declare sf=1;");
    w.writeLine(u"#declare ", prefix, cubic ? u"_sweep_cubic =" : u"_sweep_linear =");
    w.writeLine(u"sphere_sweep {");
    w.writeLine(cubic ? u"     cubic_spline" : u"     linear_spline");
    // The first and last spheres are each written twice, so 3 records give 5 spheres. A cubic
    // spline needs the extra one at either end as a control point.
    w.writeLine(u"     ", decimalText(count + 2), u",");
    sphere(records[static_cast<std::size_t>(first)], u", ");
    for (const WideRecord& r : records) {
      if (r.pointData) sphere(r, u", ");
    }
    sphere(records[static_cast<std::size_t>(last)], u"");
    w.writeLine(u"     tolerance 0.000001");
    w.writeLine(u"     }");
  }

  w.writeLine(u"");
  w.writeLine(u"//--- plotted spheres");
  w.writeLine(u"#declare ", prefix, u"_spheres =");
  w.writeLine(u"union {");
  // No pointData test here: each record of the table gets its sphere.
  for (const WideRecord& r : records) {
    w.writeLine(u"     sphere{<0,0,0>, ", r.radiusText, u" translate ", r.positionText, u" }");
  }
  w.writeLine(u"     }");

  w.writeLine(u"");
  w.writeLine(u"//--- plotted cones");
  w.writeLine(u"#declare ", prefix, u"_cones =");
  w.writeLine(u"union {");
  // Joins neighbours in the table whether or not they are point data, so n records give at most n
  // - 1 cones. Writing i + 1 < size keeps the unsigned arithmetic from wrapping, and a single
  // record gives an empty union.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    const WideRecord& from = records[i];
    const WideRecord& to = records[i + 1];
    if (degenerate(from, to)) continue;
    w.writeLine(u"     cone{", from.positionText, u",", from.radiusText, u",", to.positionText, u",",
                to.radiusText, u"}");
  }
  w.writeLine(u"     }");
  return w.bytes_;
}

}  // namespace ostrafel
