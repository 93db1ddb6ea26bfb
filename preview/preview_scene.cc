/*
 * Writes a POV-Ray scene as text lines and tells from a file's first bytes whether it is such a
 * scene. writePreview emits the opening with its include, then the camera and lights, then both
 * macros, and only then the lines for each shape, since POV-Ray must know the include's names and
 * the macros before a line uses them. The places, the colours and the boxes are all indexed by
 * PreviewShape, so their order has to agree with that enum. previewOwner relies on writeOpening
 * putting kPreviewFirstLine before anything else.
 */
#include "preview/preview_scene.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "include_writer/declared_names.h"
#include "preview/shape_boxes.h"
#include "text/code_page.h"

namespace ostrafel {
namespace {

// A number as POV-Ray reads it back: the shortest text of the double.
std::string numberText(double value) {
  // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 always suffice and the error code needs no look. std::to_chars ignores the locale: the
  // decimal sign stays a point and cannot mix with the commas of a vector.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

std::string vectorText(const std::array<double, 3>& v) {
  return "<" + numberText(v[0]) + ", " + numberText(v[1]) + ", " + numberText(v[2]) + ">";
}

// A POV-Ray string of `bytes`: a backslash and a double quote escaped.
std::string stringText(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    // The name a"b\c comes out as "a\"b\\c".
    if (c == '\\' || c == '"') text += '\\';
    text += c;
  }
  return text + "\"";
}

// Where each shape stands: a row of four above a row of three, facing the
// camera, each place one unit wide, their centres 1.6 apart.
std::array<double, 3> spotOf(PreviewShape shape) {
  // Units 1.6 apart leave 0.6 free between neighbours. An upper shape ends at y 0.4 and a lower
  // one starts at -0.4, which leaves room for the upper row's labels.
  constexpr std::array<std::array<double, 3>, kShapeCount> kSpots = {{
      {-2.4, 0.9, 0}, {-0.8, 0.9, 0}, {0.8, 0.9, 0}, {2.4, 0.9, 0}, {-1.6, -0.9, 0}, {0, -0.9, 0}, {1.6, -0.9, 0}}};
  return kSpots[shape];
}

// Written out as they stand, not through numberText, so 0.30 keeps its last zero.
constexpr std::array<std::string_view, kShapeCount> kColours = {
    "<0.85, 0.30, 0.25>", "<0.95, 0.60, 0.15>", "<0.85, 0.75, 0.20>", "<0.30, 0.70, 0.30>",
    "<0.20, 0.60, 0.75>", "<0.35, 0.40, 0.85>", "<0.65, 0.35, 0.75>"};

// The comment that opens the scene, its #version and the include.
void writeOpening(TextLineWriter& writer, const std::string& includeName, PointArrayForm form,
                  std::string_view scene) {
  const bool mixed = form == PointArrayForm::mixed;
  // Must stay the first line: previewOwner compares the file from its first byte.
  writer.writeLineBytes({kPreviewFirstLine});
  writer.writeLineBytes({"// The seven shapes of ", includeName, ", each moved and scaled by the extent"});
  writer.writeLineBytes({"// of its points into a place of its own, with its name under it. Render it"});
  writer.writeLineBytes({"// in this folder (from another, name this one with +L as well):"});
  writer.writeLineBytes({"//   povray ", scene});
  writer.writeLineBytes({mixed ? "// The include declares \"array mixed\", which needs POV-Ray 3.8."
                               : "// The include is written for POV-Ray 3.7, which 3.8 loads as well."});
  writer.writeLineBytes({"// Save a scene of your own under another name: this one is written anew."});
  writer.writeLineBytes({mixed ? "#version 3.8;" : "#version 3.7;"});
  writer.writeLineBytes({"#include ", stringText(includeName)});
  writer.writeLineBytes({""});
}

// The camera and the lights, which look at the places of spotOf.
void writeCameraAndLights(TextLineWriter& writer) {
  writer.writeLineBytes({"global_settings { assumed_gamma 1.0 }"});
  writer.writeLineBytes({"background { rgb <0.92, 0.94, 0.97> }"});
  writer.writeLineBytes({"camera {"});
  writer.writeLineBytes({"  location <0, 1.6, -8>"});
  writer.writeLineBytes({"  look_at <0, -0.1, 0>"});
  // Follows the proportions of the image, so shapes are not stretched at any width and height.
  writer.writeLineBytes({"  right x * image_width / image_height"});
  // At a distance of 8 this shows about 3.9 units to either side, while the outermost shapes reach
  // 2.9.
  writer.writeLineBytes({"  angle 52"});
  writer.writeLineBytes({"}"});
  writer.writeLineBytes({"light_source { <-6, 10, -8> rgb 1 }"});
  writer.writeLineBytes({"light_source { <7, 3, -9> rgb 0.45 shadowless }"});
  writer.writeLineBytes({""});
}

// The two macros that each shape's lines call.
void writeMacros(TextLineWriter& writer) {
  writer.writeLineBytes({"// A shape moved from its centre to its place, scaled to about one unit."});
  writer.writeLineBytes({"#macro PreviewPlace(Shape, Centre, Scale, Spot, Colour)"});
  writer.writeLineBytes({"  object {"});
  writer.writeLineBytes({"    Shape"});
  // The order matters: the centre goes to the origin first, so that scaling leaves it there. With
  // centre z 1 and scale 0.25, z from -1 to 3 becomes -2 to 2, then -0.5 to 0.5 about the spot.
  writer.writeLineBytes({"    translate -Centre scale Scale translate Spot"});
  writer.writeLineBytes({"    pigment { rgb Colour }"});
  writer.writeLineBytes({"    finish { ambient 0.25 diffuse 0.7 phong 0.4 }"});
  writer.writeLineBytes({"  }"});
  writer.writeLineBytes({"#end"});
  writer.writeLineBytes({"// A shape's name, standing under its place. The font comes with POV-Ray."});
  writer.writeLineBytes({"#macro PreviewLabel(Label, Spot)"});
  writer.writeLineBytes({"  #local Name = text { ttf \"cyrvetic.ttf\" Label 0.02, 0 scale 0.24 }"});
  writer.writeLineBytes({"  object {"});
  writer.writeLineBytes({"    Name"});
  // Half of the two extents' sum is the text's middle, which lands on the spot's x. The z of -0.55
  // keeps the label in front of a shape that reaches -0.5.
  writer.writeLineBytes({"    translate <-(min_extent(Name).x + max_extent(Name).x) / 2, -0.78, -0.55> + Spot"});
  writer.writeLineBytes({"    pigment { rgb 0.1 }"});
  writer.writeLineBytes({"    finish { ambient 0.6 diffuse 0.3 }"});
  writer.writeLineBytes({"  }"});
  writer.writeLineBytes({"#end"});
  writer.writeLineBytes({""});
}

}  // namespace

void writePreview(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                  PointArrayForm form) {
  std::string fileName;
  encodeAnsi(baseName, fileName);
  writeOpening(writer, fileName + ".inc", form, fileName + "_preview.pov");
  writeCameraAndLights(writer);
  writeMacros(writer);
  // Has to give the names the include declares: "my curve" leads to my_curve_prism_z.
  const std::string prefix = identifierPrefixBytes(baseName);
  const ShapeBoxes boxes = shapeBoxes(table);
  for (int i = 0; i < kShapeCount; ++i) {
    const auto shape = static_cast<PreviewShape>(i);
    const Box& box = boxes[shape];
    // A box of no size (one point of radius 0) keeps its shape's own size.
    const double size = box.largestSize();
    // A size of 4 gives 0.25. The second test catches a size so small that its reciprocal
    // overflows, which would put "inf" into the scene.
    const double scale = size > 0 && std::isfinite(1 / size) ? 1 / size : 1;
    const std::string spot = vectorText(spotOf(shape));
    writer.writeLineBytes({"PreviewPlace(", prefix, shapeSuffix(shape), ", ", vectorText(box.centre()), ", ",
                           numberText(scale), ", ", spot, ", ", kColours[shape], ")"});
    writer.writeLineBytes({"PreviewLabel(\"", shapeLabel(shape), "\", ", spot, ")"});
  }
}

// Whatever cannot be shown to be a preview scene counts as other, failures included; nobody is
// answered only when the check for the file fails without an error.
PreviewOwner previewOwner(FileSystem& fileSystem, const std::u16string& path, std::error_code& error) {
  // A path is the same file as itself exactly when there is one.
  if (!fileSystem.isSameFile(path, path, error)) return error ? PreviewOwner::other : PreviewOwner::nobody;
  const std::unique_ptr<InputFile> file = fileSystem.openForReading(path, error);
  if (!file) return PreviewOwner::other;
  // The first line and its end, CR LF or LF alone.
  std::string start(kPreviewFirstLine.size() + 2, '\0');
  std::size_t held = 0;
  // A read may return fewer bytes than asked for, so it goes on until the buffer is full or a read
  // gives 0, at the end or on failure.
  while (held < start.size()) {
    const std::size_t count = file->read(start.data() + held, start.size() - held, error);
    if (count == 0) break;
    held += count;
  }
  if (error) return PreviewOwner::other;
  // Drops the unread zero bytes, so a short file is compared by its own bytes alone.
  start.resize(held);
  // After the line the buffer holds at most two bytes: both of CR LF, or LF and the first byte of
  // the next line, hence equality for one and a prefix for the other. A first line without any
  // line end is not recognised. The substr calls run only once the prefix has matched, so their
  // position is in range.
  const bool ours = start.starts_with(kPreviewFirstLine) &&
                    (start.substr(kPreviewFirstLine.size()) == "\r\n" ||
                     start.substr(kPreviewFirstLine.size()).starts_with('\n'));
  return ours ? PreviewOwner::preview : PreviewOwner::other;
}

}  // namespace ostrafel
