/*
 * Checks the boxes computed for the shapes, the scene text built from them, and the recognition of
 * a scene by its first line. The tables are small enough to work out by hand, and threePoints
 * serves both the box test and the scene test, so the centres and scales in the expected lines
 * follow from the lows and highs of the box cases. Scene text is captured with bytesWrittenBy, cut
 * by linesOf and searched by hasLine, which does not look at order. The owner tests run on a
 * MemoryFileSystem whose fields set the read size and the failures.
 */
#include "preview/preview_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/shape_boxes.h"
#include "testing/doubles/memory_file_system.h"
#include "testing/include_test_support.h"

namespace ostrafel {
namespace {

// Three point-data records and one other between them, whose sphere and
// cones are in the include too.
RecordTable threePoints() {
  // The arguments after the name are x, y, z and the radius. Camera lies far out at x -10, so a
  // shape that wrongly took it in, or left it out, shows at once in its low x.
  return makeTable({makeRecord(u"pointData_001", u"1", u"2", u"3", u"0.5"),
                    makeRecord(u"Camera", u"-10", u"0", u"0", u"1"),
                    makeRecord(u"pointData_002", u"-2", u"4", u"-1", u"0.25"),
                    makeRecord(u"pointData_003", u"0.5", u"-1", u"2", u"-0.5")});
}

// The corners are compared exactly, which works because the coordinates and radii are whole
// numbers or binary fractions such as 0.25.
struct BoxCase {
  PreviewShape shape;
  std::array<double, 3> low;
  std::array<double, 3> high;
};

TEST(ShapeBoxes, EachShapeAsTheIncludeDeclaresIt) {
  // For the sweeps, the low x is -2 - 0.25 = -2.25 from the second point, and the high x is 1 +
  // 0.5 = 1.5 from the first. The third point's radius of -0.5 counts as 0.5, which gives the low
  // y of -1 - 0.5 = -1.5. Spheres and cones differ only in the low x, -10 - 1 = -11 from Camera.
  const BoxCase cases[] = {
      // The outline of x and z, drawn up from 0 to 1.
      {kPrismZ, {-2, 0, -1}, {1, 1, 3}},
      // The outline of x and y, lying in x and z.
      {kPrismY, {-2, 0, -1}, {1, 1, 4}},
      // x and y turned about the y axis: as wide as the largest |x|.
      {kLathe, {-2, -1, -2}, {2, 4, 2}},
      // The point-data spheres, a negative radius as large as its value.
      {kSweepCubic, {-2.25, -1.5, -1.25}, {1.5, 4.25, 3.5}},
      {kSweepLinear, {-2.25, -1.5, -1.25}, {1.5, 4.25, 3.5}},
      // Every record's sphere.
      {kSpheres, {-11, -1.5, -1.25}, {1.5, 4.25, 3.5}},
      {kCones, {-11, -1.5, -1.25}, {1.5, 4.25, 3.5}},
  };
  const ShapeBoxes boxes = shapeBoxes(threePoints());
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(std::string(shapeLabel(c.shape)));
    EXPECT_FALSE(boxes[c.shape].empty);
    EXPECT_EQ(boxes[c.shape].low, c.low);
    EXPECT_EQ(boxes[c.shape].high, c.high);
  }
  // The middle of y from -1 to 4; x and z are symmetrical about the axis.
  EXPECT_EQ(boxes[kLathe].centre(), (std::array<double, 3>{0, 1.5, 0}));
  // The x side is the longest: 1.5 - (-11) = 12.5.
  EXPECT_EQ(boxes[kSpheres].largestSize(), 12.5);
}

TEST(ShapeBoxes, TextsThatAreNoNumbersLeaveTheirRecordOut) {
  // One record fails by its x, the other by an empty radius. Only the point at 1, 1, 1 with radius
  // 0 is left; a 9 from either of the others would raise the high corner.
  const ShapeBoxes boxes = shapeBoxes(makeTable({makeRecord(u"pointData_001", u"1", u"1", u"1", u"0"),
                                                 makeRecord(u"pointData_002", u"x", u"9", u"9", u"9"),
                                                 makeRecord(u"pointData_003", u"9", u"9", u"9", u"")}));
  EXPECT_EQ(boxes[kSpheres].low, (std::array<double, 3>{1, 1, 1}));
  EXPECT_EQ(boxes[kSpheres].high, (std::array<double, 3>{1, 1, 1}));
  EXPECT_EQ(boxes[kSpheres].largestSize(), 0);
  // With no usable record the box is empty, which is a different state from a box of size 0.
  EXPECT_TRUE(shapeBoxes(makeTable({makeRecord(u"pointData_001", u"a", u"b", u"c", u"d")}))[kLathe].empty);
}

// Cuts at CR LF only. A lone LF stays inside its line, so a scene with such line ends would fail
// the searches.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    // Without a further CR LF, end is npos and substr takes the rest, so an unfinished last line
    // is kept too.
    lines.push_back(bytes.substr(at, end - at));
    at = end == std::string::npos ? bytes.size() : end + 2;
  }
  return lines;
}

// The whole line must be equal, so a longer line that contains the text does not count.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(WritePreview, TheVersionOfTheFormTheIncludeAndEveryShapeInItsPlace) {
  for (const PointArrayForm form : {PointArrayForm::mixed, PointArrayForm::vectorsOnly}) {
    const bool mixed = form == PointArrayForm::mixed;
    SCOPED_TRACE(mixed ? "mixed" : "vectorsOnly");
    // The space in the name tells the two uses apart: file names keep it, while declared names get
    // an underscore.
    const std::string bytes = bytesWrittenBy(
        [&](TextLineWriter& writer) { writePreview(writer, threePoints(), u"my curve", form); });
    const std::vector<std::string> lines = linesOf(bytes);
    // Stops the test here when nothing was written, since lines[0] needs a line.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], kPreviewFirstLine);
    EXPECT_TRUE(hasLine(lines, mixed ? "#version 3.8;" : "#version 3.7;"));
    EXPECT_TRUE(hasLine(lines, "#include \"my curve.inc\""));
    EXPECT_TRUE(hasLine(lines, "//   povray my curve_preview.pov"));
    // Each shape by its declared name, moved from the centre of its box and
    // scaled by its largest size, then its name; the places differ.
    const char* const expected[] = {
        "PreviewPlace(my_curve_prism_z, <-0.5, 0.5, 1>, 0.25, <-2.4, 0.9, 0>, <0.85, 0.30, 0.25>)",
        "PreviewLabel(\"prism_z\", <-2.4, 0.9, 0>)",
        "PreviewPlace(my_curve_prism_y, <-0.5, 0.5, 1.5>, 0.2, <-0.8, 0.9, 0>, <0.95, 0.60, 0.15>)",
        "PreviewPlace(my_curve_lathe, <0, 1.5, 0>, 0.2, <0.8, 0.9, 0>, <0.85, 0.75, 0.20>)",
        "PreviewPlace(my_curve_sweep_cubic, <-0.375, 1.375, 1.125>, 0.17391304347826086, <2.4, 0.9, 0>, "
        "<0.30, 0.70, 0.30>)",
        "PreviewPlace(my_curve_sweep_linear, <-0.375, 1.375, 1.125>, 0.17391304347826086, <-1.6, -0.9, 0>, "
        "<0.20, 0.60, 0.75>)",
        "PreviewPlace(my_curve_spheres, <-4.75, 1.375, 1.125>, 0.08, <0, -0.9, 0>, <0.35, 0.40, 0.85>)",
        "PreviewPlace(my_curve_cones, <-4.75, 1.375, 1.125>, 0.08, <1.6, -0.9, 0>, <0.65, 0.35, 0.75>)",
        "PreviewLabel(\"cones\", <1.6, -0.9, 0>)",
    };
    // The scales are reciprocals of the largest sides: prism_z has 3 - (-1) = 4 and gives 0.25,
    // the sweeps have 4.25 + 1.5 = 5.75 and give 0.17391304347826086, the spheres have 12.5 and
    // give 0.08.
    for (const char* line : expected) EXPECT_TRUE(hasLine(lines, line)) << line;
    // Rules out additional or repeated shapes, which the searches above would not notice. The
    // macro's own definition starts with "#macro" and is not counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("PreviewPlace("); }),
              kShapeCount);
  }
}

TEST(WritePreview, AnIncludeNameAsAPovRayString) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    writePreview(writer, threePoints(), u"a\"b\\c", PointArrayForm::mixed);
  });
  // Without the C++ escapes the line reads #include "a\"b\\c.inc", with a backslash added before
  // the quote and before the backslash of the name.
  EXPECT_TRUE(hasLine(linesOf(bytes), "#include \"a\\\"b\\\\c.inc\""));
}

TEST(WritePreview, OnePointOfNoSizeKeepsItsShapesSize) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    writePreview(writer, makeTable({makeRecord(u"pointData_1", u"2", u"3", u"4", u"0")}), u"p",
                 PointArrayForm::mixed);
  });
  // Low and high are both 2, 3, 4, so the size is 0 and the scale falls back to 1; the point still
  // moves to its place.
  EXPECT_TRUE(hasLine(linesOf(bytes), "PreviewPlace(p_spheres, <2, 3, 4>, 1, <0, -0.9, 0>, <0.35, 0.40, 0.85>)"));
}

TEST(PreviewOwner, TellsAPreviewSceneByItsFirstLine) {
  const std::string first(kPreviewFirstLine);
  // The cases vary what follows the first line, how much of it is there and where it stands.
  struct Case {
    const char* what;
    std::string bytes;
    PreviewOwner owner;
  } cases[] = {
      {"a preview scene", first + "\r\n#version 3.8;\r\n", PreviewOwner::preview},
      {"its line ends changed to LF", first + "\n#version 3.8;\n", PreviewOwner::preview},
      {"the first line alone", first + "\r\n", PreviewOwner::preview},
      {"the first line cut", first.substr(0, 20), PreviewOwner::other},
      {"the first line with more", first + " mine\r\n", PreviewOwner::other},
      {"the first line later", "// my scene\r\n" + first + "\r\n", PreviewOwner::other},
      {"a scene of the user", "#version 3.7;\r\n", PreviewOwner::other},
      {"an empty file", "", PreviewOwner::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fileSystem;
    // Shorter than the first line, so previewOwner has to put it together from several reads.
    fileSystem.readChunk = 7;
    fileSystem.files[u"s_preview.pov"] = c.bytes;
    std::error_code error;
    EXPECT_EQ(previewOwner(fileSystem, u"s_preview.pov", error), c.owner);
    // A foreign or empty file is an ordinary answer, not a failure.
    EXPECT_FALSE(error);
  }
}

// The steps share one file system, so each failure is lifted before the next is set. error is
// cleared as well, or a leftover from the step before could satisfy the check.
TEST(PreviewOwner, NoFileOrOneThatCannotBeRead) {
  MemoryFileSystem fileSystem;
  std::error_code error;
  EXPECT_EQ(previewOwner(fileSystem, u"s_preview.pov", error), PreviewOwner::nobody);
  EXPECT_FALSE(error);

  // The content is a proper preview scene from here on, so the answer other can only come from the
  // failure.
  fileSystem.files[u"s_preview.pov"] = std::string(kPreviewFirstLine) + "\r\n";
  fileSystem.unreadable.insert(u"s_preview.pov");
  EXPECT_EQ(previewOwner(fileSystem, u"s_preview.pov", error), PreviewOwner::other);
  EXPECT_TRUE(error);

  error.clear();
  fileSystem.unreadable.clear();
  fileSystem.unknowable.insert(u"s_preview.pov");
  EXPECT_EQ(previewOwner(fileSystem, u"s_preview.pov", error), PreviewOwner::other);
  EXPECT_TRUE(error);

  error.clear();
  fileSystem.unknowable.clear();
  // The read breaks off inside the first line; the bytes already held must not decide the answer,
  // and the error must reach the caller.
  fileSystem.readLimit = 10;
  EXPECT_EQ(previewOwner(fileSystem, u"s_preview.pov", error), PreviewOwner::other);
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace ostrafel
