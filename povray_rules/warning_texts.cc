/*
 * Builds the warnings' sentences as UTF-16 text from counts, flags and lists that the callers have
 * worked out already; nothing here reads a record or decides whether a warning is due. Small
 * helpers format numbers, shorten text and join lists, and the larger functions set the results
 * into fixed wording. A list grows by one addNamedRecord call for each record named, and
 * endRecordList then closes it with the number left over. For several arguments an empty string
 * means that there is nothing of that kind, and selects another wording or leaves a clause out.
 */
#include "povray_rules/warning_texts.h"

#include <cmath>

#include "scan/text_ops.h"

namespace ostrafel::warning_text {

std::u16string number(std::int64_t value) { return decimalText(value); }

// Only a count of 1 takes the first form, so 0 reads as many. The forms may carry the verb along:
// "Transform is" and "Transforms are" give "1 Transform is" and "3 Transforms are".
std::u16string plural(std::int64_t count, const char16_t* one, const char16_t* many) {
  return number(count) + u" " + (count == 1 ? one : many);
}

// Trailing spaces go before the length is measured, so a short text padded with spaces gets no
// dots. Leading spaces and tabs stay. The result is at most 43 units long: 40 of the text and the
// three dots.
std::u16string trimmed(std::u16string_view text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  constexpr std::size_t kLongest = 40;
  if (text.size() > kLongest) return std::u16string(text.substr(0, kLongest)) + u"...";
  return std::u16string(text);
}

// Reduces a name as it stands in the source to the bare name: Transform DEF="pointData_003"
// becomes pointData_003. Text without the prefix or the quote passes through the same steps
// unchanged.
std::u16string shownName(std::u16string_view name) {
  if (name.starts_with(u"Transform DEF=")) name.remove_prefix(14);
  // The opening quote must go before the search for the end below, which would otherwise stop at
  // position 0 and leave an empty name.
  if (name.starts_with(u"'") || name.starts_with(u"\"")) name.remove_prefix(1);
  const std::size_t end = name.find_first_of(u"\"' \t");
  // A name whose closing quote was cut off with the rest of the text has no end mark and is taken
  // whole. A space or tab ends the name as a quote does.
  if (end != std::u16string_view::npos) name = name.substr(0, end);
  if (name.size() > kLongestShownName) return std::u16string(name.substr(0, kLongestShownName)) + u"...";
  return std::u16string(name);
}

// Any mix of cases passes, pointData itself included, so a true result means another case only
// where the caller knows that the name is not spelled the right way.
bool startsWithOtherCase(std::u16string_view name) {
  constexpr std::u16string_view kWanted = u"pointdata";
  if (name.size() < kWanted.size()) return false;
  for (std::size_t i = 0; i < kWanted.size(); ++i) {
    char16_t c = name[i];
    // Folds A to Z alone, without regard to the locale: P is 80, and 80 - 65 + 97 gives 112, which
    // is p. Other letters stay as they are and fail the comparison.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kWanted[i]) return false;
  }
  return true;
}

// The comma is placed by whether the text is still empty, so the text must start empty and hold
// nothing but this list. An empty detail adds no space after the name.
void addNamedRecord(std::u16string& text, const std::u16string& name, const std::u16string& detail) {
  if (!text.empty()) text += u", ";
  text += name;
  if (!detail.empty()) text.append(u" ").append(detail);
}

// Call it once, after the last name: with 3 records named of 10 found it adds " and 7 more". Where
// all of them are named it adds nothing.
void endRecordList(std::u16string& text, std::int64_t named, std::int64_t count) {
  if (count > named) text += u" and " + number(count - named) + u" more";
}

std::u16string utf16File() {
  return u"the file is UTF-16 text, which Ostrafel does not read: no record was found and the "
         u"include holds only its header; save the file as UTF-8 or in the system's code page";
}

std::u16string cutShort() {
  return u"the file ends inside the scene's Transforms, before </X3D>: the export was cut short (a full disk, or an export that was stopped), "
         u"and the include holds only what came before the cut: export the scene again";
}

namespace {

constexpr std::u16string_view kOnlyHeader = u"; the include holds only its header";

// An include without points from a file without a Transform element.
std::u16string noTransformElement(const NoPointDataFacts& facts) {
  // This is tested before the malformed count because a file whose root is never closed is not
  // well-formed either, and the general message would hide the likelier cause, a cut.
  if (facts.rootUnclosed) {
    return std::u16string(u"no point data: the file ends before its root element is closed, as a file "
                          u"cut short does (an export or a copy that did not finish), and no whole "
                          u"Transform came before the cut") +
           std::u16string(kOnlyHeader);
  }
  // The sentence refers to faults "named above", so the warnings about them have to come earlier
  // in the output than this one.
  if (facts.malformed > 0) {
    return std::u16string(u"no point data: no Transform could be read, the file is not well-formed XML "
                          u"(its first faults are named above)") +
           std::u16string(kOnlyHeader);
  }
  // Only here, with neither a cut nor a fault to explain it, is the lack of Transforms put down to
  // the file's content.
  std::u16string text = u"no point data: the file holds no Transform at all (no Transform DEF= line)";
  if (facts.blender) text += u", as Blender writes Empties with \"Hierarchy\" off: export with \"Hierarchy\" on";
  return text + std::u16string(kOnlyHeader);
}

}  // namespace

// Explains why no point was found, going from the particular causes to the general one and
// returning at the first that fits. The conditions overlap, so the order of the tests decides
// which advice the user gets.
std::u16string noPointData(const NoPointDataFacts& facts, const std::u16string& instance,
                           const std::u16string& collectionInstance, const std::u16string& otherCaseList) {
  const std::int64_t transformLines = facts.transformLines;
  const std::int64_t meshTransformLines = facts.meshTransformLines;
  const std::int64_t meshPointDataLines = facts.meshPointDataLines;
  // The two counts differ: transformLines counts the lines with DEF=, transformElements the
  // Transforms whether named or not. Both must be 0 before the file can be said to hold none.
  if (transformLines == 0 && facts.transformElements == 0) return noTransformElement(facts);
  // Transforms exist but none has a name: with 3 elements and no DEF= line the text says "3
  // Transforms are in the file, none with a name".
  if (transformLines == 0) {
    return u"no point data: " +
           plural(facts.transformElements, u"Transform is", u"Transforms are") +
           u" in the file, none with a name (DEF=), and only a named Transform can be a point: name "
           u"the points pointData_001, pointData_002, ... (DEF=\"pointData_001\")" +
           std::u16string(kOnlyHeader);
  }
  // Must come before the tests on mesh names below, since those hold here too and would advise on
  // a collection instance or on "Hierarchy" where the copies themselves need to be made real.
  if (!instance.empty() && meshPointDataLines > 0 && facts.blender) {
    return u"no point data: the points are copies of one object, " + instance + u", in " +
           plural(meshPointDataLines, u"mesh transform", u"mesh transforms") +
           u" (..._ifs_TRANSFORM), as Blender writes an object instanced on the vertices or "
           u"faces of another: each point must be an object of its own (Object > Apply > Make "
           u"Instances Real), named pointData_001, pointData_002, ...; the include holds only its "
           u"header";
  }
  const bool namesOnlyOnMeshes = meshPointDataLines > 0;
  // The opening shared by the three endings that remain; each of them appends its own advice to
  // it.
  std::u16string text = u"no point data: no Transform is named pointData... (" +
                        plural(transformLines, u"Transform DEF= line", u"Transform DEF= lines") +
                        u" seen, " + number(meshTransformLines) +
                        u" of them mesh transforms (ifs, skipped)); ";
  // The narrower of two cases: whenever this condition holds, the next one does as well, so
  // swapping them would make this advice unreachable.
  if (namesOnlyOnMeshes && !collectionInstance.empty() && facts.blender) {
    text += u"the names pointData... are only on mesh transforms (..._ifs_TRANSFORM) inside " +
            collectionInstance +
            u", as Blender writes the objects of a collection instance: each point must be an object "
            u"of its own: select the instance and use Object > Apply > Make Instances Real, then export "
            u"the new points (pointData_001.001, ...) with \"Selection Only\"; the include holds only "
            u"its header";
    return text;
  }
  // Names on meshes in a file that is not from Blender fall through to the general advice, as the
  // "Hierarchy" setting means nothing there.
  if (namesOnlyOnMeshes && facts.blender) {
    text +=
        u"the names pointData... are only on mesh transforms (..._ifs_TRANSFORM), as "
        u"Blender writes them with \"Hierarchy\" off: export with \"Hierarchy\" on; the include "
        u"holds only its header";
    return text;
  }
  // Names that differ in case alone are the nearest miss, so they are listed ahead of the general
  // advice; an empty list leaves the clause out.
  if (!otherCaseList.empty()) text += u"the case of the letters counts: " + otherCaseList + u"; ";
  text +=
      u"name the objects of the curve pointData_001, pointData_002, ...; the include holds "
      u"only its header";
  return text;
}

// Which sections fail depends on where the bad value stands. One in a point-data record already
// stops POV-Ray at pointArray; one in another record appears only in the spheres and cones, which
// hold every record.
std::u16string notNumbers(const std::u16string& prefix, bool inPointData, const std::u16string& list) {
  const std::u16string stoppingSection =
      inPointData ? u"pointArray and every shape" : prefix + u"_spheres, " + prefix + u"_cones";
  return stoppingSection + u": values that are not numbers as POV-Ray reads them, in " + list + u"; " +
         kRefusal +
         u" (\"Expected 'numeric expression'\", or \"String too long\" for a "
         u"number of more than 255 characters). The file is probably not in "
         u"the layout that Ostrafel reads (after <Transform DEF=\"..._TRANSFORM\" one attribute "
         u"per line: translation, scale, rotation)";
}

// The count is put into the sentence unchecked; the wording is true only for fewer than 4 records.
std::u16string latheTooFewPoints(const std::u16string& prefix, std::int64_t count) {
  return prefix + u"_lathe: a cubic lathe needs at least 4 points, the file has " +
         plural(count, u"point-data record", u"point-data records") + u"; " + kRefusal +
         u" (\"Prism with cubic splines must have at least four points\")";
}

// The rule is given for both signs because the include negates x: a point at x = 2 in the X3D file
// stands at -2 in the include and is refused, while -2 becomes 2 and is accepted.
std::u16string latheNegativeX(const std::u16string& prefix, const std::u16string& list) {
  return prefix +
         u"_lathe: every point but the first and the last needs x >= 0 after the sign "
         u"change (x <= 0 in the X3D file); " +
         list + u"; " + kRefusal +
         u" (POV-Ray 3.7: \"Incorrect point in lathe\", 3.8: \"Lathe with cubic spline has a point "
         u"with an x value < 0.0\")";
}

// The numbers are fixed in the text, so it fits a table of exactly one point-data record: 1 point
// and the closing point make 2, one short of 3.
std::u16string prismsTooFewPoints(const std::u16string& prefix) {
  return prefix + u"_prism_z, " + prefix +
         u"_prism_y: a linear prism needs at least 3 points, the outline of 1 "
         u"point-data record has 2 (with the closing point); " +
         kRefusal + u" (\"Prism with linear splines must have at least three points\")";
}

// Fits one point-data record only, as the 3 spheres are written into the sentence.
std::u16string cubicSweepTooFewSpheres(const std::u16string& prefix) {
  return prefix +
         u"_sweep_cubic: a cubic sphere sweep needs at least 4 spheres, "
         u"1 point-data record gives 3; " +
         kRefusal + u" (\"Too few modeling spheres for interpolation type\")";
}

// Serves both prisms. The suffix picks the section and the axes name its plane, and nothing here
// checks that the two belong together.
std::u16string flatOutline(const std::u16string& prefix, const char16_t* suffix, const char16_t* axes) {
  return prefix + suffix + u": the outline in " + axes +
         u" has no area (the points lie on one line in that plane), so the prism shows nothing";
}

// At least one of the two lists must hold something, or the sentence names no record. Points and
// other records are kept apart because the sweeps are built from the points alone, while the
// spheres and cones take in both.
std::u16string negativeRadii(const std::u16string& prefix, const std::u16string& points,
                             const std::u16string& others) {
  // With only other records negative, the sweeps are unaffected, and the text says so instead of
  // listing them among the sections concerned.
  if (points.empty()) {
    return prefix + u"_spheres, " + prefix + u"_cones: the radius (the x scale) is negative in " + others +
           u", which is not point data (a mirrored parent or object); the sweeps hold only the points' "
           u"radii, which are not negative, and POV-Ray 3.7 draws them";
  }
  std::u16string text = prefix + u"_sweep_cubic, " + prefix + u"_sweep_linear, " + prefix + u"_spheres, " +
                        prefix + u"_cones: the radius (the x scale) is negative in " + points;
  if (!others.empty()) text += u"; in " + prefix + u"_spheres and " + prefix + u"_cones also in " + others;
  return text + u"; a mirrored object (scale -1) gives a sweep that POV-Ray 3.7 does not draw";
}

// The finding and the remedy are the same either way; the flag changes only the reason given for
// the scale of 1.
std::u16string everyRadiusOne(const std::u16string& prefix, bool empties) {
  return prefix + u"_sweep_cubic, " + prefix + u"_sweep_linear, " + prefix + u"_spheres, " +
         prefix +
         u"_cones: every point has the radius 1 (an x scale of 1), more than the longest "
         u"step from one point to the next, so the shapes swallow the curve; " +
         (empties ? u"the points are Empties, whose Size does not reach the file: "
                  : u"objects sized in their meshes (Blender's Apply Scale, or scaling in Edit Mode) "
                    u"keep a scale of 1: ") +
         u"give each point its radius as its X scale in Object Mode";
}

// The count covers all such records, while the list may name just the first of them and end in
// "and ... more".
std::u16string notPointDataJoinedIn(const std::u16string& prefix, std::int64_t count,
                                    const std::u16string& list) {
  return prefix + u"_spheres, " + prefix + u"_cones: " +
         plural(count, u"Transform that is", u"Transforms that are") +
         u" not point data joined in too: " + list +
         u"; export only the points (Blender: \"Selection Only\") to leave them out";
}

std::u16string pointsInsideAnotherTransform(const std::u16string& list) {
  return u"points inside another Transform: " + list +
         u"; their values are local to that parent, not where the point is in the scene: keep "
         u"the points unparented";
}

// Here the count is of the parents, not of the Transforms inside them, and the pronoun follows it:
// "1 parent ... its axes", "2 parents ... their axes".
std::u16string shearLost(std::int64_t count, const std::u16string& list) {
  return plural(count, u"parent", u"parents") + u" of an uneven scale holding Transforms turned against " +
         (count == 1 ? u"its" : u"their") + u" axes: " + list +
         u"; Blender's exporter writes each level as translation, rotation and scale, so the shear that "
         u"such a parent gives what it holds is lost in the file, and the points inside lie elsewhere "
         u"than Blender shows them, with --world too: in Blender, apply the parent's scale (Ctrl+A > "
         u"Scale) before parenting or before the export, or clear the parent of the points keeping "
         u"their place (Alt+P > Clear and Keep Transformation)";
}

// The list follows the words "in which", so it has to read as a clause about what comes where, not
// as bare names.
std::u16string pointsOutOfOrder(const std::u16string& list) {
  return u"points out of the order of their names: the shapes follow the order of "
         u"the file, in which " +
         list +
         u"; rename the points in the order of the curve, or bring them into it: Blender writes "
         u"the objects in the order of the view layer, a child collection's objects before the "
         u"collection's own, and each collection's in the order in which they were made or "
         u"moved into it (with M)";
}

// The noun is always plural, so the count must be 2 or more.
std::u16string severalCurves(std::int64_t count, const std::u16string& list) {
  return number(count) +
         u" curves in one file, by the names of the points: " + list +
         u"; the shapes join them into one, from the end of one curve to the start of the next: "
         u"each curve needs a file of its own (Blender: select its points and export with "
         u"\"Selection Only\")";
}

std::u16string missingNumbers(const std::u16string& list) {
  return u"numbers missing among the points: " + list +
         u"; Blender does not export objects hidden (H) or disabled in viewports, nor those of a "
         u"collection hidden (the eye), excluded from the view layer (the checkbox) or disabled in "
         u"viewports (the screen icon), nor, with \"Selection Only\", those that cannot be selected "
         u"(the arrow): Alt+H shows only objects hidden with H; in the Outliner, show each missing "
         u"object and every collection that holds it, tick the checkbox, enable the screen icon and the "
         u"arrow, and export again, or number the points without gaps";
}

std::u16string onePointForTheCurve() {
  return u"one point-data record for the whole curve: where its points are one object (a curve "
         u"converted to a mesh, an Array modifier, instances), each point must be an object of its "
         u"own (Object > Apply > Make Instances Real; in Edit Mode Mesh > Separate > By Loose "
         u"Parts), named pointData_001, pointData_002, ...";
}

// What makes a curve small, where it is less than 0.1 across: its size in
// Blender, or the exporter's Scale.
constexpr char16_t kSmallScene[] =
    u"the scene is modelled small, or exported with the exporter's \"Scale\" below 1 (it scales "
    u"positions and radii alike): model the scene larger, or export with \"Scale\" 1";

// The include keeps three decimals, so a radius of 0.0004 stands there as 0.000 although it is not
// 0 in the scene. The flag tells whether the whole curve is small as well, in which case the text
// also names the exporter's "Scale" as a possible cause.
std::u16string zeroRadii(const std::u16string& prefix, const std::u16string& list, bool smallSpan) {
  std::u16string text = prefix + u"_sweep_cubic, " + prefix + u"_sweep_linear, " + prefix + u"_spheres, " +
                        prefix + u"_cones: the radius is 0 in the include, which keeps three decimals, in " +
                        list + u"; the sweeps, spheres and cones vanish there: ";
  if (smallSpan) return text + kSmallScene + u", so that every radius (the x scale) is 0.001 or more";
  return text + u"model the scene larger, so that every radius (the x scale) is 0.001 or more";
}

// The span must be above 0, as the percentage divides by it, and below 0.1, as the text claims and
// the zero padding expects.
std::u16string smallCurve(double span) {
  const auto thousandths = static_cast<std::int64_t>(std::llround(span * 1000));
  // The zeros are put in by hand because number writes none in front: 0.007 gives 7, padded with
  // two zeros to "0.007", and 0.042 gives 42, padded with one to "0.042". A span of 0.0997 rounds
  // to 100 and needs none.
  const std::u16string size = u"0." + std::u16string(thousandths < 10 ? 2 : thousandths < 100 ? 1 : 0, u'0') +
                              number(thousandths);
  // The share of the span that one grid step makes up: for 0.042 it is 0.1 / 0.042, about 2.4,
  // shown as 2%. Below a span of 0.1 it is at least 1, so the text never says 0%.
  const auto percent = static_cast<std::int64_t>(std::llround(100 * 0.001 / span));
  return u"pointArray and every shape: the points span only " + size +
         u" (less than 0.1), and the include keeps three decimals: each coordinate is cut to the "
         u"grid of 0.001, which moves a point by up to 0.001 in each axis (" + number(percent) +
         u"% of that span) and changes the shape of the curve: " + kSmallScene;
}

// The place comes in as finished text. The word "all" before the count suits two records or more.
std::u16string pointsAtOnePlace(std::int64_t count, const std::u16string& place) {
  return u"pointArray and every shape: all " + number(count) + u" point-data records are at one place, " +
         place +
         u", so the shapes show no curve: Blender writes where each object's origin is, and points "
         u"moved in Edit Mode keep their origins where they were: in Object Mode select the points and "
         u"use Object > Set Origin > Origin to Geometry, or move the objects themselves in Object Mode";
}

// Speaks of the whole section, so it is true only when not a single cone is left; one cone between
// two separate places already makes the union hold something.
std::u16string noCones(const std::u16string& prefix) {
  return prefix +
         u"_cones: every cone is left out, as each would join two records at one place, which POV-Ray "
         u"refuses (\"Degenerate cone/cylinder\"): the union of cones is empty, POV-Ray says \"Should "
         u"have at least 2 objects in csg\" and draws nothing of it";
}

}  // namespace ostrafel::warning_text
