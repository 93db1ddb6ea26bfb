// The pieces of the warnings' texts about an include, one function for each
// rule, which warningTexts puts together from what the rules found.
#ifndef OSTRAFEL_POVRAY_RULES_WARNING_TEXTS_H_
#define OSTRAFEL_POVRAY_RULES_WARNING_TEXTS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrafel::warning_text {

// Every warning about a refusal says this, so that scripts and tests can tell
// refusals from the rest.
inline constexpr char16_t kRefusal[] = u"POV-Ray refuses the include";

// Records named in one warning; the rest are counted.
inline constexpr std::size_t kNamedRecords = 3;
// The longest name that a warning shows whole.
inline constexpr std::size_t kLongestShownName = 60;

std::u16string number(std::int64_t value);
// "1 point-data record", "2 point-data records".
std::u16string plural(std::int64_t count, const char16_t* one, const char16_t* many);
// A value text as a warning shows it: without trailing spaces, and cut
// short when it is long (a value may be megabytes of digits).
std::u16string trimmed(std::u16string_view text);
// A record's name as the user gave it. Outside the expected layout the DEF
// slice also holds what follows the name on its line; that is cut off.
std::u16string shownName(std::u16string_view defName);
// True when `name` begins with "pointdata" in another case of letters.
bool startsWithOtherCase(std::u16string_view name);

// Adds one named record, "NAME DETAIL", to the list `text` of a warning.
void addNamedRecord(std::u16string& text, const std::u16string& name, const std::u16string& detail);
// Ends the list `text` that names `named` of `count` records.
void endRecordList(std::u16string& text, std::int64_t named, std::int64_t count);

std::u16string utf16File();
// The file ends inside the scene's Transforms.
std::u16string cutShort();
// `instance` names a record such as OB_pointData_001, the object that
// Blender copies onto the vertices or faces of another; empty for none.
// `collectionInstance` names the Transform that holds the first mesh
// transform of point data, as a collection instance does; empty for none.
// What the hint about an include without points is judged from (see
// ScanFacts).
struct NoPointDataFacts {
  std::int64_t transformElements = 0;
  std::int64_t transformLines = 0;
  std::int64_t meshTransformLines = 0;
  std::int64_t meshPointDataLines = 0;
  std::int64_t malformed = 0;
  bool rootUnclosed = false;
  // The generator meta names Blender or nothing: advice about Blender's
  // exporter fits.
  bool blender = true;
};
std::u16string noPointData(const NoPointDataFacts& facts, const std::u16string& instance,
                           const std::u16string& collectionInstance, const std::u16string& otherCaseList);
std::u16string notNumbers(const std::u16string& prefix, bool inPointData, const std::u16string& list);
std::u16string latheTooFewPoints(const std::u16string& prefix, std::int64_t count);
std::u16string latheNegativeX(const std::u16string& prefix, const std::u16string& list);
std::u16string prismsTooFewPoints(const std::u16string& prefix);
std::u16string cubicSweepTooFewSpheres(const std::u16string& prefix);
std::u16string flatOutline(const std::u16string& prefix, const char16_t* suffix, const char16_t* axes);
// `points`: the point-data records of negative radii, which the sweeps hold
// too; `others`: the other records', only in the spheres and cones. Either
// may be empty.
std::u16string negativeRadii(const std::u16string& prefix, const std::u16string& points,
                             const std::u16string& others);
// `empties`: the points have no mesh, as Empties have none.
std::u16string everyRadiusOne(const std::u16string& prefix, bool empties);
std::u16string notPointDataJoinedIn(const std::u16string& prefix, std::int64_t count,
                                    const std::u16string& list);
std::u16string pointsInsideAnotherTransform(const std::u16string& list);
// `list` names the parents of an uneven scale that hold turned Transforms.
std::u16string shearLost(std::int64_t count, const std::u16string& list);
std::u16string pointsOutOfOrder(const std::u16string& list);
std::u16string severalCurves(std::int64_t count, const std::u16string& list);
std::u16string missingNumbers(const std::u16string& list);
std::u16string onePointForTheCurve();
// `smallSpan`: the curve is less than 0.1 across too, as a scene modelled
// small or exported with a small Scale gives it.
std::u16string zeroRadii(const std::u16string& prefix, const std::u16string& list, bool smallSpan);
// `span`: the largest extent of the points along x, y or z.
std::u16string smallCurve(double span);
// `place`: the one position of every point, "<x, y, z>".
std::u16string pointsAtOnePlace(std::int64_t count, const std::u16string& place);
std::u16string noCones(const std::u16string& prefix);

}  // namespace ostrafel::warning_text

#endif  // OSTRAFEL_POVRAY_RULES_WARNING_TEXTS_H_
