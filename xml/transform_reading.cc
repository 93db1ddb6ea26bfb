#include "xml/transform_reading.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "scan/text_ops.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kMeta = "meta";
constexpr std::string_view kTail = "_TRANSFORM";

// The value of attribute `name`, or `missing` when the tag has none.
std::string_view attributeOf(const XmlStartTag& tag, std::string_view name, std::string_view missing) {
  for (const XmlAttribute& attribute : *tag.attributes) {
    if (attribute.name == name) return attribute.value;
  }
  return missing;
}

// The first three numbers of a value, which X3D separates by any run of
// spaces (and commas); how many there are.
std::size_t firstNumbers(std::string_view value, std::string_view (&numbers)[3]) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < 3) {
    while (i < value.size() && (value[i] == ' ' || value[i] == ',')) ++i;
    if (i == value.size()) break;
    const std::size_t start = i;
    while (i < value.size() && value[i] != ' ' && value[i] != ',') ++i;
    numbers[count++] = value.substr(start, i - start);
  }
  return count;
}

}  // namespace

TransformReading::TransformReading(RecordTable& table, ScanFacts& facts, Positions positions)
    : table_(table), facts_(facts), reader_(*this), positions_(positions) {}

void TransformReading::finish() {
  reader_.finish();
  facts_.lines = reader_.lines();
  facts_.malformed = faults_.count;
  facts_.cutShort = depth_ > 0;
}

bool TransformReading::wantsAttributes(std::string_view name) {
  return name == kTransform || name == kMeta;
}

namespace {

// The map of a Transform tag's fields.
Affine mapOf(const XmlStartTag& tag) {
  TransformFields f;
  f.translation = numbersOf(attributeOf(tag, "translation", ""), f.translation);
  f.rotation = numbersOf(attributeOf(tag, "rotation", ""), f.rotation);
  f.scale = numbersOf(attributeOf(tag, "scale", ""), f.scale);
  f.center = numbersOf(attributeOf(tag, "center", ""), f.center);
  f.scaleOrientation = numbersOf(attributeOf(tag, "scaleOrientation", ""), f.scaleOrientation);
  return transformMap(f);
}

}  // namespace

void TransformReading::startElement(const XmlStartTag& tag) {
  ++depth_;
  if (tag.name == kMeta && attributeOf(tag, "name", "") == "generator" &&
      facts_.generator == ScanFacts::Generator::unnamed) {
    facts_.generator = generatorNamed(attributeOf(tag, "content", ""));
  }
  if (tag.name != kTransform) return;
  Affine world;
  if (positions_ == Positions::world) {
    world = openTransforms_.empty() ? mapOf(tag) : openTransforms_.back().world.then(mapOf(tag));
  }
  const std::string_view def = attributeOf(tag, "DEF", std::string_view());
  bool hasDef = false;
  for (const XmlAttribute& attribute : *tag.attributes) hasDef = hasDef || attribute.name == "DEF";
  const bool mesh = hasDef && def.find("ifs") != std::string_view::npos;
  countTransform(facts_, hasDef, mesh, mesh && def.find("pointData") != std::string_view::npos);
  // Mesh transforms are skipped, as the line scan skips them.
  if (opensRecord(hasDef, mesh)) addRecord(def, tag, world);
  openTransforms_.push_back({tag.line, world, mesh});
}

void TransformReading::endElement(std::string_view name, std::int64_t) {
  if (depth_ > 0) --depth_;
  if (name == kTransform && !openTransforms_.empty()) openTransforms_.pop_back();
}

void TransformReading::malformed(std::int64_t line, XmlFault fault) {
  if (faults_.first.size() < XmlFaults::kKept) faults_.first.push_back({line, fault});
  ++faults_.count;
}

void TransformReading::addRecord(std::string_view def, const XmlStartTag& tag, const Affine& world) {
  // The values as the line scan cuts them from Blender's attribute lines
  // of the same numbers.
  std::string_view translation[3];
  std::string_view scale[3];
  std::size_t translationNumbers = firstNumbers(attributeOf(tag, "translation", "0 0 0"), translation);
  std::size_t scaleNumbers = firstNumbers(attributeOf(tag, "scale", "1 1 1"), scale);
  // With world positions: each number formatted once.
  std::string worldTexts[4];
  if (positions_ == Positions::world) {
    const std::array<double, 3> axis = world.turn({1, 0, 0});
    for (int i = 0; i < 3; ++i) worldTexts[i] = worldNumber(world.offset[static_cast<std::size_t>(i)]);
    worldTexts[3] = worldNumber(std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]));
    for (int i = 0; i < 3; ++i) translation[i] = worldTexts[i];
    for (std::string_view& radius : scale) radius = worldTexts[3];
    translationNumbers = scaleNumbers = 3;
  }
  if (def.ends_with(kTail)) def.remove_suffix(kTail.size());
  ByteBuffer& bytes = table_.recordBytes();
  const std::size_t start = bytes.size();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  bytes.append(def);
  lengths[TransformRecord::kDefName] = def.size();
  appendNumberValues(translation, translationNumbers, 3, true, bytes, &lengths[TransformRecord::kX]);
  appendNumberValues(scale, scaleNumbers, 1, false, bytes, &lengths[TransformRecord::kRadius]);
  table_.closeRecord(start, lengths);
  RecordPlace place;
  place.line = tag.line;
  // The record's own Transform is not open yet.
  if (positions_ == Positions::asWritten) {
    place.parentLine = parentOf(openTransforms_, 0);
  } else if (!openTransforms_.empty()) {
    // Every Transform around it, a mesh's or one without DEF too, moved it.
    ++facts_.recordsMovedToWorld;
  }
  facts_.records.push_back(place);
}

std::vector<std::u16string> xmlReadingNotes(const ScanFacts& facts, Positions positions) {
  if (positions == Positions::world) {
    if (facts.recordsMovedToWorld == 0) return {};
    return {u"the positions and radii are those in the world: each point's parent Transforms "
            u"(translation, rotation, scale, center, scaleOrientation) applied (--world)"};
  }
  return {u"the Transforms are not written as Blender's exporter writes them (the Transform "
          u"line, then one attribute a line), so the file was read as XML: each Transform's "
          u"translation and scale wherever they stand"};
}

std::vector<std::u16string> xmlFaultWarnings(const XmlFaults& faults) {
  const auto wide = [](std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); };
  std::vector<std::u16string> warnings;
  for (const XmlFaultAt& fault : faults.first) {
    warnings.push_back(u"line " + decimalText(fault.line) + u" is not well-formed XML: " +
                       wide(faultText(fault.fault)) + u"; what the line holds of the Transform there is left out");
  }
  const std::int64_t more = faults.count - static_cast<std::int64_t>(faults.first.size());
  if (more > 0) warnings.push_back(decimalText(more) + u" more lines are not well-formed XML");
  return warnings;
}

std::error_code readTransforms(InputFile& file, RecordTable& table, ScanFacts& facts,
                               XmlFaults& faults, Positions positions) {
  TransformReading reading(table, facts, positions);
  const std::unique_ptr<char[]> buffer(new char[kReadBlockSize]);
  std::error_code error;
  for (;;) {
    const std::size_t got = file.read(buffer.get(), kReadBlockSize, error);
    if (got == 0) break;
    reading.feed(std::string_view(buffer.get(), got));
  }
  reading.finish();
  faults = reading.faults();
  return error;
}

}  // namespace ostrafel
