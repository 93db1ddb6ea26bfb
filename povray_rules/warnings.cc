#include "povray_rules/warnings.h"

#include <algorithm>
#include <tuple>

#include "include_writer/declared_names.h"
#include "include_writer/point_data_records.h"
#include "povray_rules/record_names.h"
#include "povray_rules/warning_texts.h"

namespace ostrafel {
namespace {

using namespace warning_text;

// The records of warnings: names them with their lines, as the facts tell.
class Namer {
 public:
  // Keeps references, so the table and the facts must outlive the Namer; warningTexts makes it as
  // a local and hands it down by reference.
  Namer(const RecordTable& table, const ScanFacts& facts, bool utf8) : table_(table), facts_(facts), utf8_(utf8) {}

  // "pointData_003" (line 40)
  std::u16string name(std::int64_t n) const { return recordNameText(table_, facts_, n, utf8_); }
  // A Transform that the facts name: its record (number `record`, 0 for
  // none), or its line.
  std::u16string transform(std::int64_t record, std::int64_t line) const {
    return record > 0 ? name(record) : u"the Transform of line " + number(line);
  }

  // The records of `list`, at most kNamedRecords by name, each with its detail.
  template <typename Detail>
  std::u16string list(const RecordList& records, Detail detail) const {
    std::u16string text;
    // The index stops at kNamedRecords, while the remainder is taken from the full count: 5
    // records give three names and "and 2 more".
    const auto named = std::min<std::int64_t>(records.count, kNamedRecords);
    for (std::int64_t i = 0; i < named; ++i) addNamedRecord(text, name(records.named[i]), detail(records.named[i]));
    endRecordList(text, named, records.count);
    return text;
  }
  std::u16string list(const RecordList& records) const {
    return list(records, [](std::int64_t) { return std::u16string(); });
  }
  // A name's bytes as a warning shows them.
  std::u16string shown(std::string_view bytes) const {
    // Asks for 61 characters, one beyond the longest name shown: shownName sets its dots only when
    // it sees that the name goes on, and a name of thousands of bytes is still not decoded whole.
    return shownName(decodedNameStart(bytes, kLongestShownName + 1, utf8_));
  }

 private:
  const RecordTable& table_;
  const ScanFacts& facts_;
  bool utf8_;
};

std::u16string noPointDataText(const IncludeFacts& found, const ScanFacts& facts, const Namer& names) {
  std::u16string holder;
  if (facts.nestedMeshPointDataLines > 0) {
    holder = names.transform(facts.firstMeshPointDataParentRecord, facts.firstMeshPointDataParentLine);
  }
  NoPointDataFacts told;
  told.transformElements = facts.transformElements;
  told.transformLines = facts.transformLines;
  told.meshTransformLines = facts.meshTransformLines;
  told.meshPointDataLines = facts.meshPointDataLines;
  told.malformed = facts.malformed;
  told.rootUnclosed = facts.rootUnclosed;
  told.blender = facts.generator != ScanFacts::Generator::other;
  return noPointData(told, found.instance == 0 ? std::u16string() : names.name(found.instance), holder,
                     found.otherCase.empty() ? std::u16string() : names.list(found.otherCase));
}

std::u16string notNumbersText(const IncludeFacts& found, const RecordTable& table, const Namer& names,
                              const std::u16string& prefix) {
  const std::u16string list = names.list(found.notNumbers, [&](std::int64_t n) {
    const TransformRecord r = table.recordAt(n);
    return u"translation <" + trimmed(r.xText()) + u", " + trimmed(r.yText()) + u", " + trimmed(r.zText()) +
           u"> scale \"" + trimmed(r.radiusText()) + u"\"";
  });
  return notNumbers(prefix, found.pointDataBad, list);
}

// The warnings of the point data taken together.
void addCurveTexts(const CurveFacts& curve, std::int64_t pointData, const Namer& names,
                   const RecordTable& table, const std::u16string& prefix, std::vector<std::u16string>& warnings) {
  if (curve.curves.size() >= 2) {
    std::u16string list;
    const std::size_t named = std::min(curve.curves.size(), kNamedRecords);
    for (std::size_t i = 0; i < named; ++i) {
      addNamedRecord(list, u"\"" + names.shown(curve.curves[i].stem) + u"\"",
                     u"(" + plural(curve.curves[i].points, u"point", u"points") + u")");
    }
    const auto count = static_cast<std::int64_t>(curve.curves.size());
    endRecordList(list, static_cast<std::int64_t>(named), count);
    warnings.push_back(severalCurves(count, list));
  }
  if (curve.missing > 0) {
    std::u16string list;
    for (const std::string& name : curve.missingNames) addNamedRecord(list, u"\"" + names.shown(name) + u"\"", u"");
    endRecordList(list, static_cast<std::int64_t>(curve.missingNames.size()), curve.missing);
    warnings.push_back(missingNumbers(list));
  }
  if (pointData == 1) warnings.push_back(onePointForTheCurve());
  // A curve so small that the include's grid of 0.001 changes its shape.
  constexpr double kSmallestSpan = 0.1;
  const bool small = pointData >= 2 && curve.span > 0 && curve.span < kSmallestSpan;
  if (!curve.zeroRadius.empty()) {
    warnings.push_back(zeroRadii(prefix, names.list(curve.zeroRadius, [&](std::int64_t n) {
      return u"\"" + trimmed(table.recordAt(n).radiusText()) + u"\"";
    }), small));
  }
  if (small) warnings.push_back(smallCurve(curve.span));
}

// The warnings of an include that loads, but does not show what the points say.
void addLooksTexts(const IncludeFacts& found, const RecordTable& table, const ScanFacts& facts,
                   const Namer& names, const std::u16string& prefix, PointArrayForm form,
                   std::vector<std::u16string>& warnings) {
  if (found.onePlace) {
    const std::int64_t first = firstPointData(table);
    warnings.push_back(pointsAtOnePlace(found.pointData, u"<" + trimmed(table.recordAt(first).xText()) + u", " +
                                                             trimmed(table.recordAt(first).yText()) + u", " +
                                                             trimmed(table.recordAt(first).zText()) + u">"));
  } else if (found.pointData >= 2) {
    // All at one place, the outlines have no area either: said once, above.
    if (found.flatZ) warnings.push_back(flatOutline(prefix, u"_prism_z", u"x and z"));
    if (found.flatY) warnings.push_back(flatOutline(prefix, u"_prism_y", u"x and y"));
  }
  addCurveTexts(found.curve, found.pointData, names, table, prefix, warnings);
  // POV-Ray 3.8 draws a sweep of negative radii; 3.7 does not.
  if ((!found.negativeRadius.empty() || !found.negativeOtherRadius.empty()) &&
      form == PointArrayForm::vectorsOnly) {
    const auto radius = [&](std::int64_t n) { return u"\"" + trimmed(table.recordAt(n).radiusText()) + u"\""; };
    warnings.push_back(negativeRadii(prefix, names.list(found.negativeRadius, radius),
                                     names.list(found.negativeOtherRadius, radius)));
  }
  if (found.noCones) warnings.push_back(noCones(prefix));
  // Every radius 1, though no point is as far as that from the one before:
  // the spheres swallow their neighbours. Blender's Apply Scale does this,
  // moving the size of the objects into their meshes.
  if (found.allRadiusOne) warnings.push_back(everyRadiusOne(prefix, facts.meshPointDataLines == 0));
  if (!found.others.empty()) warnings.push_back(notPointDataJoinedIn(prefix, found.others.count, names.list(found.others)));
  if (!found.nested.empty()) {
    warnings.push_back(pointsInsideAnotherTransform(names.list(found.nested, [&](std::int64_t n) {
      const RecordPlace place = facts.records[static_cast<std::size_t>(n - 1)];
      return u"in " + names.transform(place.parentRecord, place.parentLine);
    })));
  }
  if (facts.shearedParents > 0) {
    std::u16string list;
    for (std::size_t i = 0; i < facts.shearedParentLines.size(); ++i) {
      const std::int64_t record = i < facts.shearedParentRecords.size() ? facts.shearedParentRecords[i] : 0;
      addNamedRecord(list, names.transform(record, facts.shearedParentLines[i]), u"");
    }
    endRecordList(list, static_cast<std::int64_t>(facts.shearedParentLines.size()), facts.shearedParents);
    warnings.push_back(shearLost(facts.shearedParents, list));
  }
  if (!found.outOfOrder.empty()) {
    warnings.push_back(pointsOutOfOrder(names.list(found.outOfOrder, [&](std::int64_t n) {
      std::int64_t before = n - 1;
      while (before > 0 && !isPointData(table.recordAt(before))) --before;
      return u"comes after " + names.name(before);
    })));
  }
}

}  // namespace

std::vector<std::u16string> warningTexts(const IncludeFacts& found, const RecordTable& table,
                                         const ScanFacts& facts, const std::u16string& baseName,
                                         PointArrayForm form) {
  std::vector<std::u16string> warnings;
  if (found.utf16) return {utf16File()};
  const Namer names(table, facts, found.utf8Names);
  // A file cut short: said first, as what follows is of the part there is.
  // (One cut before any Transform is told by the hint about no point data.)
  if (facts.unclosedTransforms > 0 || (facts.rootUnclosed && facts.transformElements > 0)) {
    warnings.push_back(cutShort());
  }
  if (found.pointData == 0) {
    warnings.push_back(noPointDataText(found, facts, names));
    return warnings;
  }

  // First what POV-Ray refuses.
  const std::u16string prefix = identifierPrefix(baseName);
  if (!found.notNumbers.empty()) warnings.push_back(notNumbersText(found, table, names, prefix));
  if (found.pointData < 4) warnings.push_back(latheTooFewPoints(prefix, found.pointData));
  if (!found.negativeX.empty()) {
    warnings.push_back(latheNegativeX(prefix, names.list(found.negativeX, [&](std::int64_t n) {
      return u"has x " + trimmed(table.recordAt(n).xText());
    })));
  }
  if (found.pointData == 1) {
    warnings.push_back(prismsTooFewPoints(prefix));
    warnings.push_back(cubicSweepTooFewSpheres(prefix));
  }
  // Outside the expected layout the records are not what the scene holds:
  // what follows would only repeat that.
  if (found.notNumbers.empty()) addLooksTexts(found, table, facts, names, prefix, form, warnings);
  return warnings;
}

std::vector<std::u16string> includeWarnings(const RecordTable& table, const ScanFacts& facts,
                                            std::string_view leadingBytes, const std::u16string& baseName,
                                            PointArrayForm form) {
  return warningTexts(findIncludeFacts(table, facts, leadingBytes), table, facts, baseName, form);
}

}  // namespace ostrafel
