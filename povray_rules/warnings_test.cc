/*
 * Runs small X3D texts through the scan and the warning rules and compares the warnings that come
 * out. Hand-written inputs are checked against parts of the expected texts, random, patterned and
 * on-disk inputs against a plain implementation that applies the rules one by one, and gaps in the
 * numbering against a model kept in ordered sets. The helpers transform and profile build the
 * text, a MemoryFileSystem serves it as a file, and the scan fills the RecordTable and ScanFacts
 * that the rules read. The line numbers in the expected texts follow from the number of lines that
 * transform writes, so a change to its layout shifts them throughout.
 */
#include "povray_rules/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "include_writer/degenerate_cone.h"
#include "include_writer/include_writer.h"
#include "povray_rules/include_facts.h"
#include "testing/reference/plain_warnings.h"
#include "scan/scan_facts.h"
#include "scan/transform_scanner.h"
#include "testing/corpus.h"
#include "testing/include_test_support.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_writer.h"
#include "testing/reference/line_facts.h"

namespace ostrafel {
namespace {

// One Transform in the layout that the scanner expects.
std::string transform(const std::string& name, const std::string& translation,
                      const std::string& scale = "0.1 0.1 0.1") {
  return "<Transform DEF=\"" + name + "_TRANSFORM\"\n translation=\"" + translation +
         "\"\n scale=\"" + scale + " \"\n rotation=\"0 0 1 0\"\n >\n";
}

// Points along a profile, each x negative in the file (positive after the
// sign change), closed one by one.
std::string profile(int points) {
  std::string text;
  for (int i = 1; i <= points; ++i) {
    // The points are (-2, 1, 1), (-1, 2, 1), (-2, 3, 0), (-1, 4, 1), (-2, 5, 1): no two neighbours
    // coincide and neither outline lies on one line, so from four points on the profile gives no
    // warning of its own. The fixed "00" before the number keeps three digits only up to nine
    // points.
    text += transform("pointData_00" + std::to_string(i), "-" + std::to_string(1 + i % 2) + " " +
                                                              std::to_string(i) + " " +
                                                              std::to_string(i * i % 3)) +
            "</Transform>\n";
  }
  return text;
}

// The warnings of `text` for a base name of "c", which is why the expected texts speak of c_lathe
// or c_prism_z. The table comes from scan and the facts from collectScanFacts, so the two ways of
// gathering facts must fit together by record number and line for these cases to pass.
std::vector<std::u16string> warningsOf(const std::string& text, PointArrayForm form = PointArrayForm::mixed) {
  MemoryFileSystem fs;
  fs.files[u"/m/c.x3d"] = text;
  TextLineReader reader = TextLineReader::openForReading(fs, u"/m/c.x3d");
  RecordTable table;
  ScanFacts facts;
  // Takes the facts that scan gathers along with the table; they are dropped here, as the warnings
  // are to be made from those of collectScanFacts. The helper scanned, further down, uses the
  // facts of scan instead.
  ScanFacts factsToo;
  scan(reader, table, factsToo);
  // A second reader, because the first has already been read by scan and collectScanFacts has to
  // begin at the first line again.
  TextLineReader again = TextLineReader::openForReading(fs, u"/m/c.x3d");
  collectScanFacts(again, facts);
  // Only the first 64 bytes are handed on, enough to tell UTF-16 from its start. For a shorter
  // text substr gives what there is, and an empty text gives an empty string.
  return includeWarnings(table, facts, text.substr(0, 64), u"c", form);
}

// One line for each warning, so an expected part that ends in a newline also checks that nothing
// follows it in that warning.
std::string joined(const std::vector<std::u16string>& warnings) {
  std::string text;
  for (const std::u16string& w : warnings) {
    // Each UTF-16 unit beyond ASCII becomes one '?'. A letter decoded from two UTF-8 bytes thus
    // shows as a single '?', and one read byte by byte would show as two, which the case of UTF-8
    // names relies on. Different letters look the same here, so an exact comparison has to be made
    // on the u16strings themselves.
    for (char16_t c : w) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    text += "\n";
  }
  return text;
}

// Each case gives a text and the parts that must occur in its warnings. Warnings that no part
// names are let through, except where the list is empty: then there must be none at all.
TEST(IncludeWarnings, EachRuleNamesItsSectionAndRecords) {
  struct Case {
    const char* what;
    std::string x3d;
    std::vector<std::string> expected;  // one part of each warning, in order
    // Cases about negative radii set vectorsOnly, as the warning is given for that form alone; the
    // same mirrored point under mixed is expected to give nothing.
    PointArrayForm form = PointArrayForm::mixed;
  };
  // Points of a profile, each with its mesh transform, as Blender writes them.
  const auto meshPoint = [](const std::string& name, const std::string& translation, const std::string& scale) {
    // The mesh transform lies inside the point's own Transform and both are closed. The facts then
    // count mesh lines of point data, and a radius of 1 everywhere is explained by objects sized
    // in their meshes; without such lines the text speaks of Empties.
    return transform(name, translation, scale) + transform(name + "_ifs", "0 0 0", "1 1 1") +
           "</Transform>\n</Transform>\n";
  };
  std::string twoCurves;
  for (const char* curve : {"a", "b"}) {
    for (int i = 1; i <= 4; ++i) {
      // Both curves run through the same places, (-1, 1), (-2, 4), (-3, 9), (-4, 16) in x and y,
      // so only the stems pointData_a and pointData_b tell them apart.
      twoCurves += transform(std::string("pointData_") + curve + "_00" + std::to_string(i),
                             "-" + std::to_string(i) + " " + std::to_string(i * i) + " 0") +
                   "</Transform>\n";
    }
  }
  // Blender's names, in UTF-8; pointData_\u00e4_004 on the wrong side.
  std::string utf8Names;
  // Five points, so that the fourth is neither the first nor the last: the rule about x >= 0
  // leaves the two ends out.
  for (int i = 1; i <= 5; ++i) {
    utf8Names += transform("pointData_\xc3\xa4_00" + std::to_string(i), (i == 4 ? "1 " : "-1 ") + std::to_string(i) + " " + std::to_string(i % 2)) +
                 "</Transform>\n";
  }
  utf8Names += transform("W\xc3\xbcrfel", "0 0 0") + "</Transform>\n";
  std::string instances = transform("Profile", "0 0 0");
  // The copies all carry the name of one mesh transform, and only their translations differ.
  for (int i = 1; i <= 3; ++i) instances += transform("OB_pointData_001_ifs", std::to_string(i) + " 0 0") + "</Transform>\n";
  // The object itself has OB_ before its name and is not counted as point data, so the text falls
  // under the hint about no point data, which then names this record as the instanced object.
  instances += transform("OB_pointData_001", "0 0 0") + "</Transform>\n</Transform>\n";
  const std::string nested = transform("pointData_001", "-1 0 0") + transform("Armature", "0 0 0") +
                             transform("pointData_002", "-1 1 1") +
                             "</Transform>\n</Transform>\n</Transform>\n" + profile(4).substr(0);
  // Several cases come in pairs on the two sides of a limit. A span of 0.024 is warned about,
  // where a shift of 0.001 is 4% of it, but a span of exactly 0.1 is not. Radii of 1 are warned
  // about when the longest step is about 0.47, but not when one step is over 2.4. Points numbered
  // 1, 2, 4 and 8 lack 3, 5, 6 and 7, so three are named and "1 more" is counted.
  const Case cases[] = {
      {"a clean profile", profile(5), {}},
      {"a file cut short inside a Transform",
       profile(4) + transform("pointData_005", "-1 5 0"),
       {"the file ends inside the scene's Transforms, before </X3D>: the export was cut short (a full disk, "
        "or an export that was stopped), and the include holds only what came before the cut: export the "
        "scene again"}},
      {"a file cut short before its first point",
       transform("Cube", "0 0 0"),
       {"the file ends inside the scene's Transforms", "no point data: no Transform is named pointData..."}},
      {"no Transform at all",
       "<X3D/>\n",
       {"no point data: the file holds no Transform at all (no Transform DEF= line), as Blender "
        "writes Empties with \"Hierarchy\" off: export with \"Hierarchy\" on; the include holds only its header"}},
      {"an object instanced on the vertices of another",
       instances,
       {"no point data: the points are copies of one object, \"OB_pointData_001\" (line 24), in 3 mesh "
        "transforms (..._ifs_TRANSFORM), as Blender writes an object instanced on the vertices or faces of "
        "another: each point must be an object of its own (Object > Apply > Make Instances Real)"}},
      {"names on mesh transforms inside another Transform, as a collection instance writes them",
       transform("Points", "0 0 0") + transform("OB_pointData_001_ifs", "1 0 0") + "</Transform>\n" +
           transform("OB_pointData_002_ifs", "1 1 0") + "</Transform>\n</Transform>\n",
       {"(3 Transform DEF= lines seen, 2 of them mesh transforms (ifs, skipped)); the names pointData... are "
        "only on mesh transforms (..._ifs_TRANSFORM) inside \"Points\" (line 1), as Blender writes the "
        "objects of a collection instance: each point must be an object of its own: select the instance and "
        "use Object > Apply > Make Instances Real"}},
      {"names on mesh transforms only",
       transform("OB_pointData_001_ifs", "1 0 0") + transform("OB_pointData_002_ifs", "1 1 0"),
       {"(2 Transform DEF= lines seen, 2 of them mesh transforms (ifs, skipped)); the names "
        "pointData... are only on mesh transforms"}},
      {"Transforms without a name",
       "<X3D>\n<Scene>\n<Transform translation=\"1 2 3\">\n</Transform>\n<Transform/>\n</Scene>\n</X3D>\n",
       {"no point data: 2 Transforms are in the file, none with a name (DEF=), and only a named "
        "Transform can be a point: name the points pointData_001, pointData_002, ... "
        "(DEF=\"pointData_001\"); the include holds only its header"}},
      {"names in another case",
       transform("PointData_001", "1 0 0"),
       {"the case of the letters counts: \"PointData_001\" (line 1)"}},
      {"one point",
       profile(1),
       {"c_lathe: a cubic lathe needs at least 4 points, the file has 1 point-data record; "
        "POV-Ray refuses the include",
        "c_prism_z, c_prism_y: a linear prism needs at least 3 points",
        "c_sweep_cubic: a cubic sphere sweep needs at least 4 spheres",
        "one point-data record for the whole curve: where its points are one object (a curve "
        "converted to a mesh, an Array modifier, instances), each point must be an object of its own"}},
      {"three points",
       profile(3),
       {"c_lathe: a cubic lathe needs at least 4 points, the file has 3 "}},
      {"a negative inner x",
       transform("pointData_001", "1 0 0") + transform("pointData_002", "-1 1 0") +
           transform("pointData_003", "2 2 1") + transform("pointData_004", "-1 3 0") +
           transform("pointData_005", "3 4 0"),
       {"c_lathe: every point but the first and the last needs x >= 0",
        "\"pointData_003\" (line 11) has x -2; POV-Ray refuses the include (POV-Ray 3.7: "
        "\"Incorrect point in lathe\", 3.8: \"Lathe with cubic spline has a point with an x value "
        "< 0.0\")",
        "points inside another Transform: \"pointData_002\" (line 6) in \"pointData_001\" (line "
        "1)"}},
      {"values that are not numbers",
       transform("pointData_a", "1 x 3", "y 1 1") + profile(4),
       {"pointArray and every shape: values that are not numbers as POV-Ray reads them, in "
        "\"pointData_a\" (line 1) translation <-1, , 3> scale \"\"; POV-Ray refuses the include",
        "(after <Transform DEF=\"..._TRANSFORM\" one attribute per line: translation, scale, rotation)\n"}},
      {"a mirrored point, for POV-Ray 3.7",
       profile(4) + transform("pointData_005", "-1 5 0", "-0.1 0.1 0.1") + "</Transform>\n",
       {"c_sweep_cubic, c_sweep_linear, c_spheres, c_cones: the radius (the x scale) is negative in "
        "\"pointData_005\" (line 25) \"-0.1\"; a mirrored object"},
       PointArrayForm::vectorsOnly},
      {"a mirrored parent, for POV-Ray 3.7: its radius only in the spheres and cones",
       transform("Empty", "0 0 0", "-1 -1 -1") + profile(4) + "</Transform>\n",
       {"c_spheres, c_cones: the radius (the x scale) is negative in \"Empty\" (line 1) \"-1\", which is "
        "not point data (a mirrored parent or object); the sweeps hold only the points' radii, which are not "
        "negative, and POV-Ray 3.7 draws them",
        "1 Transform that is not point data joined in too"},
       PointArrayForm::vectorsOnly},
      {"a mirrored parent of mirrored points, for POV-Ray 3.7",
       transform("Empty", "0 0 0", "-1 -1 -1") + profile(3) +
           transform("pointData_004", "-1 5 0", "-0.1 0.1 0.1") + "</Transform>\n</Transform>\n",
       {"c_sweep_cubic, c_sweep_linear, c_spheres, c_cones: the radius (the x scale) is negative in "
        "\"pointData_004\" (line 24) \"-0.1\"; in c_spheres and c_cones also in \"Empty\" (line 1) \"-1\"; a "
        "mirrored object (scale -1) gives a sweep that POV-Ray 3.7 does not draw"},
       PointArrayForm::vectorsOnly},
      {"every point at one place, as Edit Mode leaves the origins",
       transform("pointData_001", "0 0 0") + "</Transform>\n" + transform("pointData_002", "0 0 0") +
           "</Transform>\n" + transform("pointData_003", "0.000 0 0") + "</Transform>\n" +
           transform("pointData_004", "0 0 0") + "</Transform>\n",
       {"pointArray and every shape: all 4 point-data records are at one place, <-0, 0, 0>, so the shapes "
        "show no curve",
        "Object > Set Origin > Origin to Geometry",
        "c_cones: every cone is left out, as each would join two records at one place, which POV-Ray refuses "
        "(\"Degenerate cone/cylinder\"): the union of cones is empty"}},
      {"one cone left: the union is not empty",
       transform("pointData_001", "0 0 0") + "</Transform>\n" + transform("pointData_002", "0 0 0") +
           "</Transform>\n" + transform("pointData_003", "0 0 0") + "</Transform>\n" +
           transform("pointData_004", "-1 2 1") + "</Transform>\n",
       {"c_prism_z: the outline in x and z has no area", "c_prism_y: the outline in x and y has no area"}},
      {"a mirrored point, for POV-Ray 3.8, which draws it",
       profile(4) + transform("pointData_005", "-1 5 0", "-0.1 0.1 0.1") + "</Transform>\n",
       {}},
      {"two curves, each of its own stem",
       twoCurves,
       {"2 curves in one file, by the names of the points: \"pointData_a\" (4 points), \"pointData_b\" "
        "(4 points); the shapes join them into one"}},
      {"Blender's own names, one curve",
       transform("pointData", "-1 0 0") + "</Transform>\n" + transform("pointData_001", "-2 1 1") +
           "</Transform>\n" + transform("pointData_002", "-1 2 0") + "</Transform>\n" +
           transform("pointData_003", "-2 3 2") + "</Transform>\n",
       {}},
      {"numbers missing, as hidden objects leave them",
       transform("pointData_001", "-1 0 0") + "</Transform>\n" + transform("pointData_002", "-2 1 1") +
           "</Transform>\n" + transform("pointData_004", "-1 2 0") + "</Transform>\n" +
           transform("pointData_008", "-2 3 2") + "</Transform>\n",
       {"numbers missing among the points: \"pointData_003\", \"pointData_005\", \"pointData_006\" and 1 "
        "more; Blender does not export objects hidden (H) or disabled in viewports, nor those of a collection hidden "
        "(the eye), excluded from the view layer (the checkbox) or disabled in viewports (the screen icon)"}},
      {"radii that the three decimals cut to 0",
       transform("pointData_001", "-1 0 0", "0.000 0.0004 0.0004") + "</Transform>\n" +
           transform("pointData_002", "-2 1 1", "0.0004 1 1") + "</Transform>\n" +
           transform("pointData_003", "-1 2 0") + "</Transform>\n" + transform("pointData_004", "-2 3 2") +
           "</Transform>\n",
       {"c_sweep_cubic, c_sweep_linear, c_spheres, c_cones: the radius is 0 in the include, which keeps "
        "three decimals, in \"pointData_001\" (line 1) \"0.000\", \"pointData_002\" (line 7) \"0.000\"; "
        "the sweeps, spheres and cones vanish there"}},
      {"a curve 2.4 cm tall",
       transform("pointData_001", "-0.005 0 0", "0.001 1 1") + "</Transform>\n" +
           transform("pointData_002", "-0.008 0.008 0.002", "0.001 1 1") + "</Transform>\n" +
           transform("pointData_003", "-0.010 0.016 0.003", "0.001 1 1") + "</Transform>\n" +
           transform("pointData_004", "-0.003 0.024 0.001", "0.001 1 1") + "</Transform>\n",
       {"pointArray and every shape: the points span only 0.024 (less than 0.1), and the include keeps three "
        "decimals: each coordinate is cut to the grid of 0.001, which moves a point by up to 0.001 in each "
        "axis (4% of that span)"}},
      {"a curve 0.1 across",
       transform("pointData_001", "-0.05 0 0", "0.01 1 1") + "</Transform>\n" +
           transform("pointData_002", "-0.08 0.05 0.02", "0.01 1 1") + "</Transform>\n" +
           transform("pointData_003", "-0.1 0.08 0.03", "0.01 1 1") + "</Transform>\n" +
           transform("pointData_004", "-0.03 0.1 0.01", "0.01 1 1") + "</Transform>\n",
       {}},
      {"Empties sized by their Size: every radius 1",
       transform("pointData_001", "-0.5 0 0", "1 1 1") + "</Transform>\n" +
           transform("pointData_002", "-0.8 0.3 0.2", "1 1 1") + "</Transform>\n" +
           transform("pointData_003", "-1.0 0.7 0.3", "1 1 1") + "</Transform>\n",
       {"c_lathe: a cubic lathe needs at least 4 points",
        "every point has the radius 1 (an x scale of 1), more than the longest step from one point to the "
        "next, so the shapes swallow the curve; the points are Empties, whose Size does not reach the file"}},
      {"meshes sized in Edit Mode: every radius 1",
       meshPoint("pointData_001", "-0.5 0 0", "1 1 1") + meshPoint("pointData_002", "-0.8 0.3 0.2", "1 1 1") +
           meshPoint("pointData_003", "-1.0 0.7 0.3", "1 1 1") + meshPoint("pointData_004", "-0.9 1.0 0.1", "1 1 1"),
       {"every point has the radius 1 (an x scale of 1), more than the longest step from one point to the "
        "next, so the shapes swallow the curve; objects sized in their meshes (Blender's Apply Scale, or "
        "scaling in Edit Mode) keep a scale of 1"}},
      {"names in UTF-8, shown decoded",
       utf8Names,
       {"c_lathe: every point but the first and the last needs x >= 0",
        "\"pointData_?_004\" (line 19) has x -1",
        "1 Transform that is not point data joined in too: \"W?rfel\" (line 31)"}},
      {"applied scale: every radius 1, the points closer than that",
       transform("pointData_001", "-0.5 0 0", "1.000000 1.000000 1.000000") +
           transform("pointData_002", "-0.8 0.3 0.2", "1.000000 1.000000 1.000000") +
           transform("pointData_003", "-1.0 0.7 0.3", "1 1 1") +
           transform("pointData_004", "-0.9 1.0 0.1", "1.000000 1.000000 1.000000") +
           "</Transform>\n</Transform>\n</Transform>\n</Transform>\n",
       {"c_sweep_cubic, c_sweep_linear, c_spheres, c_cones: every point has the radius 1 (an x "
        "scale of 1), more than the longest step"}},
      {"every radius 1, the points farther apart than that",
       transform("pointData_001", "-0.5 0 0", "1 1 1") + "</Transform>\n" +
           transform("pointData_002", "-0.8 0.3 0.2", "1 1 1") + "</Transform>\n" +
           transform("pointData_003", "-1.0 2.7 0.3", "1 1 1") + "</Transform>\n" +
           transform("pointData_004", "-0.9 3.0 0.1", "1 1 1") + "</Transform>\n",
       {}},
      {"one radius other than 1, the points close together",
       transform("pointData_001", "-0.5 0 0", "1 1 1") + "</Transform>\n" +
           transform("pointData_002", "-0.8 0.3 0.2", "1 1 1") + "</Transform>\n" +
           transform("pointData_003", "-1.0 0.7 0.3", "0.999 1 1") + "</Transform>\n" +
           transform("pointData_004", "-0.9 1.0 0.1", "1 1 1") + "</Transform>\n",
       {}},
      {"other records in the unions",
       transform("Cube", "0 0 0") + "</Transform>\n" + profile(4),
       {"c_spheres, c_cones: 1 Transform that is not point data joined in too: \"Cube\" (line 1)"}},
      {"nested points",
       nested,
       {"points inside another Transform: \"pointData_002\" (line 11) in \"Armature\" (line 6)",
        "points out of the order of their names"}},
      {"names out of order",
       profile(4) + transform("pointData_001.001", "-1 9 0") + "</Transform>\n",
       {"the order of the file, in which \"pointData_001.001\" (line 25) comes after "
        "\"pointData_004\" (line 19)"}},
      {"numbers in names by value",
       transform("pointData_9", "-1 0 0") + "</Transform>\n" + transform("pointData_10", "-2 1 1") +
           "</Transform>\n" + transform("pointData_11", "-1 2 0") + "</Transform>\n" +
           transform("pointData_12", "-2 3 2") + "</Transform>\n",
       {}},
      {"letters beyond ASCII in names, in the order of their characters",
       transform("pointData_1", "-1 0 0") + "</Transform>\n" + transform("pointData_2", "-2 1 1") +
           "</Transform>\n" + transform("pointData_\xe9", "-1 2 0") + "</Transform>\n" +
           transform("pointData_\x80", "-2 3 2") + "</Transform>\n",
       {}},
      {"letters beyond ASCII in names, out of order",
       transform("pointData_1", "-1 0 0") + "</Transform>\n" + transform("pointData_2", "-2 1 1") +
           "</Transform>\n" + transform("pointData_\x80", "-1 2 0") + "</Transform>\n" +
           transform("pointData_\xe9", "-2 3 2") + "</Transform>\n",
       {"the order of the file, in which \"pointData_?\" (line 19) comes after \"pointData_?\" (line 13)"}},
      {"a long name, shown cut",
       profile(4) + transform("pointData_005" + std::string(100, 'x'), "-1 5 0", "-0.1 0.1 0.1") +
           "</Transform>\n",
       {"the radius (the x scale) is negative in \"pointData_005" + std::string(47, 'x') +
        "...\" (line 25)"},
       PointArrayForm::vectorsOnly},
      {"an outline on one line",
       transform("pointData_1", "-1 0 0") + transform("pointData_2", "-2 1 0") +
           transform("pointData_3", "-3 2 0") + transform("pointData_4", "-4 3 0"),
       {"c_prism_z: the outline in x and z has no area", "points inside another Transform"}},
      {"UTF-16 with a byte-order mark",
       std::string("\xFF\xFE<\0X\0", 6),
       {"the file is UTF-16 text"}},
      {"UTF-16 without a mark", std::string("<\0?\0x\0m\0", 8), {"the file is UTF-16 text"}},
      {"big-endian UTF-16", std::string("\0<\0?\0x\0m", 8), {"the file is UTF-16 text"}},
  };
  // The trace names the case in a failure, and EXPECT rather than ASSERT lets the remaining parts
  // and cases run on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string all = joined(warningsOf(c.x3d, c.form));
    // The search for each part starts where the one before was found, which checks the order of
    // the warnings along with their texts.
    std::size_t from = 0;
    for (const std::string& part : c.expected) {
      const std::size_t at = all.find(part, from);
      EXPECT_NE(at, std::string::npos) << "missing: " << part << "\nin:\n" << all;
      // The next search starts at the beginning of this part and not after its end, so parts may
      // overlap, and the same part listed twice would be satisfied by one occurrence. A part that
      // was not found leaves the start where it was.
      if (at != std::string::npos) from = at;
    }
    if (c.expected.empty()) {
      // Comparing with the empty string prints the unwanted warnings when the case fails.
      EXPECT_EQ(all, "");
    }
    // Refusals are told as such, and only refusals.
    const bool refusal = all.find("POV-Ray refuses the include") != std::string::npos;
    // Whether a refusal is due is judged from the first expected part alone, by three phrases of
    // the refusal texts. A new case with a refusal must therefore list that part first, and
    // rewording one of these texts means changing the phrase here as well. Cases whose file is cut
    // short still list the refusal first, although the warning about the cut comes before it.
    const bool expectRefusal =
        !c.expected.empty() && (c.expected[0].find("needs at least") != std::string::npos ||
                                c.expected[0].find("x >= 0") != std::string::npos ||
                                c.expected[0].find("not numbers") != std::string::npos);
    EXPECT_EQ(refusal, expectRefusal) << all;
  }
}

TEST(IncludeWarnings, LongListsNameThreeRecordsAndCountTheRest) {
  std::string text = profile(4);
  for (int i = 0; i < 5; ++i)
    text += transform("Light" + std::to_string(i), "0 0 0") + "</Transform>\n";
  const std::string all = joined(warningsOf(text));
  EXPECT_NE(all.find("5 Transforms that are not point data joined in too: \"Light0\" (line 25), "
                     "\"Light1\" (line 31), \"Light2\" (line 37) and 2 more"),
            std::string::npos)
      << all;
}

// A name of 5013 characters and a number of 45 digits both go into the warning about a negative x,
// and each has to be cut at its own limit.
TEST(IncludeWarnings, LongValuesAndNamesAreCutShort) {
  // In the include the value is a minus sign and 45 digits, 46 characters in all. Cut to 40 it
  // shows the minus sign and 39 sevens, and then the dots.
  const std::string digits(45, '7');  // a number as POV-Ray reads it
  std::string text = profile(4);
  text += transform("pointData_005" + std::string(5000, 'n'), digits + " 5 1") + "</Transform>\n";
  // Without another point after it the long one would be the last, and the rule about x >= 0 does
  // not look at the last point.
  text += profile(1);  // pointData_001 again: the long one is an inner point
  const std::string all = joined(warningsOf(text));
  // 60 characters of the name, 40 of the value.
  EXPECT_NE(all.find("\"pointData_005" + std::string(47, 'n') + "...\" (line 25) has x -" +
                     std::string(39, '7') + "...;"),
            std::string::npos)
      << all;
  // A bound on the whole output also covers the other warnings that name this record: a single
  // uncut showing of the name would add 5000 characters.
  EXPECT_LT(all.size(), 2000u);
}

// The strings with zero bytes are given their length, as the constructor from a plain literal
// would stop at the first zero and "<\0X\0" would become "<". A UTF-8 mark, two bytes alone,
// nothing but zeros and an empty text must all be taken for something other than UTF-16.
TEST(IncludeWarnings, Utf16IsToldFromItsFirstBytes) {
  EXPECT_TRUE(looksLikeUtf16(std::string("\xFE\xFF", 2)));
  EXPECT_TRUE(looksLikeUtf16(std::string("<\0X\0", 4)));
  EXPECT_FALSE(looksLikeUtf16("<X3D>"));
  EXPECT_FALSE(looksLikeUtf16(std::string("\xEF\xBB\xBF<X3D", 7)));  // UTF-8's mark
  EXPECT_FALSE(looksLikeUtf16(std::string("<\0", 2)));               // too short to tell
  EXPECT_FALSE(looksLikeUtf16(std::string("\0\0\0\0", 4)));
  EXPECT_FALSE(looksLikeUtf16(""));
}

// The single pass against each rule on its own: the same texts, in the same
// order, for inputs put together from the pieces that the rules look at.
struct Scanned {
  // Table and facts come from the same scan and are kept together, since the facts name records by
  // their numbers in this table.
  RecordTable table;
  ScanFacts facts;
};

// Reads the text once and takes the facts that scan itself gathers, where warningsOf collects them
// in a second reading. Between them the tests cover both sources of facts.
Scanned scanned(const std::string& text) {
  MemoryFileSystem fs;
  fs.files[u"/m/c.x3d"] = text;
  TextLineReader reader = TextLineReader::openForReading(fs, u"/m/c.x3d");
  Scanned s;
  scan(reader, s.table, s.facts);
  return s;
}

// The warnings of `text`, after checking that both ways find the same facts
// and give the same warnings, for both forms of the include.
std::vector<std::u16string> expectSameAsPlain(const std::string& text) {
  // The scan is done once and shared, so a difference found below lies in the rules or their texts
  // and not in the reading. The checks are EXPECTs because a gtest ASSERT cannot be used in a
  // function that returns a value.
  const Scanned s = scanned(text);
  const std::string leading = text.substr(0, 64);
  // The facts are compared before the texts. Two sets of facts may differ in something that no
  // text shows, such as a record beyond the three named, and this line finds that.
  EXPECT_TRUE(findIncludeFacts(s.table, s.facts, leading) == plainIncludeFacts(s.table, s.facts, leading));
  for (const PointArrayForm form : {PointArrayForm::vectorsOnly, PointArrayForm::mixed}) {
    const std::vector<std::u16string> warnings = includeWarnings(s.table, s.facts, leading, u"c", form);
    const std::vector<std::u16string> plain = plainIncludeWarnings(s.table, s.facts, leading, u"c", form);
    // Compares the readable form first, so that a failure prints both texts; the exact comparison
    // below it would only say false.
    EXPECT_EQ(joined(warnings), joined(plain));
    EXPECT_TRUE(warnings == plain);  // to the last character, beyond ASCII too
  }
  // Returns the warnings of the default form, from which callers check that their inputs set off
  // any rules at all.
  return includeWarnings(s.table, s.facts, leading, u"c");
}

// Builds 800 texts of up to 11 records each from names, values and scales that lie near the
// borders of the rules, and compares both implementations on each. Even rounds use numbers only,
// rounds that leave 1 when divided by 4 use close points of radius 1, and the rest may use any
// value.
TEST(IncludeWarnings, OnePassGivesTheTextsOfTheRulesOneByOne) {
  // Some literals are split in two, as in "pointData_\x80" "a", because a hexadecimal escape takes
  // in every hex digit that follows and would swallow the a.
  const std::vector<std::string> names = {
      "pointData_001", "pointData_002", "pointData_010", "pointData_9",   "pointData_001.001",
      "pointData",     "PointData_003", "pointdata_4",  "Cube",          "Armature",
      "pointData_\xe9", "pointData_\x80" "a", "pointData_\xa0" "a", "OB_pointData_001_ifs", "x",
      "pointData_01",  "pointData_1a",  "pointData_0100", "pointData_01.2", "pointData_1.10"};
  const std::vector<std::string> values = {
      "1 2 3",    "-1 2 3",  "0 0 0",     "-0.5 1.25 3", "-1 0 0",    "-2 1 0",
      "-3 2 0",   "-4 3 0",  "0 1 0",     "1e5 2 3",     "1.5e- 2 3", "--1 2 3",
      "-1 0.5 0", "0.2 0 0", "0.4 0.1 0", "a b c",       "",          "1 2",
      std::string(300, '7') + " 1 1", "-" + std::string(256, '1') + " 0 0", "-1e999 0 0"};
  const std::vector<std::string> scales = {"0.1 0.1 0.1", "-0.1 1 1", "2", "0 0 0", "1 1 1", "x"};
  // The first ones are numbers: in half the rounds only those, so that the
  // rules after the one about values that are no numbers get their turn.
  const std::size_t numberValues = 15, numberScales = 5;
  // The fixed seed repeats the same rounds on every run of a build, so a failure can be looked at
  // again by its round number.
  std::mt19937 random(20261221);
  std::set<std::string> kinds;  // the start of each warning seen
  for (int round = 0; round < 800; ++round) {
    // Also decides whether the layout with everything on one line may occur, since that one gives
    // values that are not numbers, and the rules on looks are then left out.
    const bool numbers = round % 2 == 0;
    // Points close together, each of radius 1, in a quarter of the rounds.
    const bool close = round % 4 == 1;
    std::string text;
    const int records = static_cast<int>(random() % 12);
    // Transforms opened by the pieces below and not yet closed. What is left at the end stays
    // open, so files that end inside a Transform come up as well.
    int open = 0;
    for (int k = 0; k < records; ++k) {
      const std::string name = names[random() % names.size()];
      const int layout = static_cast<int>(random() % 10);
      if (layout == 0 && !numbers) {
        // Everything on one line and in single quotes, followed by three lines with no attributes
        // where translation, scale and rotation are expected. It is not added to `open`, so no
        // closing tag is written on its account. In rounds of numbers the same draw goes on to an
        // ordinary record.
        text += "<Transform DEF='" + name + "_TRANSFORM' translation='1 2 3'>\n a\n b\n c\n";
      } else if (layout == 1) {
        // A mesh transform line without attributes, which may fall inside a point or stand alone.
        text += "<Transform DEF=\"" + name + "_ifs_TRANSFORM\">\n";
        ++open;
      } else {
        if (close) {
          // The x values lie between 0.0 and 0.9, so no step is as long as the radius of 1, which
          // is what the warning about swallowed neighbours needs. Equal draws put neighbours at
          // one place.
          text += transform(name, "0." + std::to_string(random() % 10) + " 0 0", "1 1 1");
        } else {
          // The two limits cut the lists to their first 15 values and 5 scales. A new entry that
          // is a number has to go before the cut, with the limit raised by one.
          text += transform(name, values[random() % (numbers ? numberValues : values.size())],
                            scales[random() % (numbers ? numberScales : scales.size())]);
        }
        ++open;
      }
      // Each open Transform is closed with a chance of one in three, stopping at the first
      // refusal, so records end up side by side as well as nested several deep.
      while (open > 0 && random() % 3 == 0) {
        text += "</Transform>\n";
        --open;
      }
    }
    SCOPED_TRACE(testing::Message() << "round " << round << ":\n" << text);
    for (const std::u16string& warning : expectSameAsPlain(text)) {
      // The part before the first colon stands for the kind of warning; a text without a colon is
      // taken whole. Warnings that begin with a count, such as "2 curves", give a kind for each
      // count.
      kinds.insert(joined({warning.substr(0, warning.find(u':'))}));
    }
  }
  // The inputs reach the rules: refusals, values, names, order and nesting.
  EXPECT_GE(kinds.size(), 10u) << [&] {
    std::string seen;
    for (const std::string& k : kinds) seen += k;
    return seen;
  }();
}

// Records at one place spelt in other ways, so that only their numbers tell
// the cones left out, and among them records that are not point data, out
// of order and of radius 1: wherever the chunks' seams fall, the pass finds
// what one pass over the whole table finds.
TEST(IncludeWarnings, ChunksJoinAcrossTheirSeams) {
  // The first three spellings are one place, (1, 2, 3), and the last three are other places, so
  // comparing the texts instead of the numbers would keep cones that have to be left out.
  const std::string spellings[] = {"1 2 3", "1.0 2.00 3", "--1 +2 3.000", "1 2 3.5", "0.5 2 3", "9 2 3"};
  // The second round gives every record the radius 1, which brings the rule about the longest step
  // into play on the same places.
  for (const bool radiusOne : {false, true}) {
    std::string text;
    for (int i = 0; i < 23; ++i) {
      // Records 3, 10 and 17 are cameras. The other numbers go 0, 5, 10, then 9, 3, 8, stepping by
      // 5 modulo 11, so they keep falling back and the rule about order has work throughout the
      // table.
      const std::string name = i % 7 == 3 ? "Camera" : "pointData_" + std::to_string((i * 5) % 11);
      // The index runs 0, 5, 4, 3, 2, 1 and moves on by one after every six records. Records 4 to
      // 7 thus get the spellings 2, 1, 1, 0: four neighbours at one place, in three spellings.
      text += transform(name, spellings[(i * 5 + i / 6) % 6], radiusOne ? "1 1 1" : "0.1 0.1 0.1") + "</Transform>\n";
    }
    SCOPED_TRACE(text);
    const std::vector<std::u16string> warnings = expectSameAsPlain(text);
    // At the least the cameras among the points and the names out of order must be told; otherwise
    // the comparison could pass on two empty lists.
    EXPECT_GE(warnings.size(), 2u);
  }
}

// The numbers missing among a stem's points, however they come: counting
// up or down, shuffled, repeated, with gaps, two stems taken in turn. Both
// the pass over the records and findCurveFacts agree with the numbers
// sorted and the gaps between them listed.
TEST(CurveFacts, MissingNumbersInAnyOrder) {
  struct Case {
    const char* what;
    std::vector<int> numbers;  // negative: a point of the stem "other_"
  };
  // The numbers 1 to 60 without 9, 18, 27, 36, 45 and 54: six gaps, all inside the range because
  // both ends stay in.
  std::vector<int> shuffled;
  for (int n = 1; n <= 60; ++n) {
    if (n % 9 != 0) shuffled.push_back(n);
  }
  // The order may differ between standard libraries even with a fixed seed. That does no harm, as
  // the expected gaps are worked out from the sorted model.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // In the case of two stems, pointData_ lacks 4 and 5, and pointData_other_ lacks 2, 4 and 7 to
  // 19: 17 in all, named as pointData_004, pointData_005 and pointData_other_002. The runs that
  // overlap and meet leave 8, 13 and 14.
  const Case cases[] = {
      {"counting up without a gap", {1, 2, 3, 4, 5}},
      {"counting up with gaps", {1, 2, 5, 6, 10, 11, 12, 20}},
      {"counting down with gaps", {20, 19, 17, 16, 12, 3, 2}},
      {"repeated numbers", {1, 1, 2, 2, 4, 4, 4, 3, 7}},
      {"shuffled, every ninth missing", shuffled},
      {"runs that overlap and meet", {5, 6, 7, 1, 2, 3, 4, 6, 12, 11, 10, 9, 15}},
      {"two stems in turn", {1, -1, 2, -3, 3, -5, 6, -6, 7, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table;
    // Ordered by stem and then by number, so walking through it gives the gaps in the order in
    // which the facts must list them; repeated numbers fall together in the set.
    std::map<std::string, std::set<int>> model;
    for (const int n : c.numbers) {
      const std::string stem = n < 0 ? "pointData_other_" : "pointData_";
      // Adds 1000 and drops the leading 1, so 3 becomes "1003" and then "003". This gives three
      // digits for numbers up to 999.
      const std::string digits = std::to_string(std::abs(n) + 1000).substr(1);
      const std::string name = stem + digits;
      // Copying the characters one by one into a u16string is enough here, as these names are
      // plain ASCII.
      table.addRecord(makeRecord(std::u16string(name.begin(), name.end()), u"1", u"2", u"3", u"0.1"));
      model[stem].insert(std::abs(n));
    }
    std::int64_t missing = 0;
    std::vector<std::string> names;
    for (const auto& [stem, numbers] : model) {
      // Only gaps between the smallest and the largest number of a stem count. With 20 down to 2
      // the number 1 is not missing, as nothing shows that the curve began there.
      for (int n = *numbers.begin(); n <= *numbers.rbegin(); ++n) {
        if (numbers.count(n) != 0) continue;
        ++missing;
        // The count goes on past three, but only three names are kept, as many as a warning shows.
        if (names.size() < 3) names.push_back(stem + std::to_string(n + 1000).substr(1));
      }
    }
    const CurveFacts alone = findCurveFacts(table);
    EXPECT_EQ(alone.missing, missing);
    EXPECT_EQ(alone.missingNames, names);
    // Empty scan facts and no leading bytes will do, as only the part about the curve is compared.
    // The whole of it must equal what findCurveFacts finds alone, stems and span included.
    EXPECT_EQ(findIncludeFacts(table, ScanFacts(), "").curve, alone);
  }
}

TEST(IncludeWarnings, OnePassGivesTheTextsOfTheRulesOneByOneOnTheCorpus) {
  // The build or the caller tells where the sources lie; without that no file can be found, and
  // the case is skipped instead of failing.
  const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "OSTRAFEL_SOURCE_DIR is not set";
  const std::filesystem::path root(source);
  const std::filesystem::path corpus = corpusFolder(root);
  std::vector<std::filesystem::path> folders = {root / "examples", root / "fuzz" / "corpus" / "conversion",
                                                root / "testing" / "blender" / "exports"};
  // Without the corpus the project's own files are checked, then the case skips.
  if (std::filesystem::is_directory(corpus)) folders.insert(folders.begin(), corpus);
  int files = 0;
  for (const std::filesystem::path& folder : folders) {
    if (!std::filesystem::is_directory(folder)) {
      // A folder of the project that is not there counts as a failure, so that a renamed folder
      // does not quietly take its files out of the check. The loop goes on with the others.
      ADD_FAILURE() << "no folder " << folder.string();
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      // Binary mode keeps line ends and every other byte as they are in the file, since the first
      // bytes decide about UTF-16 and the scan has to see the real lines.
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      SCOPED_TRACE(entry.path().filename().string());
      expectSameAsPlain(bytes.str());
    }
  }
  // Guards against folders that exist but hold next to nothing, where the loop would pass without
  // having compared much.
  EXPECT_GT(files, 10);
  // Stands last because a skip leaves the test at once: by now the project's own files have been
  // compared, and differences in them have been reported.
  OSTRAFEL_SKIP_WITHOUT_CORPUS(corpus);
}

}  // namespace
}  // namespace ostrafel
