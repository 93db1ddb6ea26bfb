#include "xml/transform_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "scan/text_ops.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kTail = "_TRANSFORM";

// The value of attribute `name`, or `missing` when the tag has none.
std::string_view attributeOf(const XmlStartTag& tag, std::string_view name, std::string_view missing) {
  for (const XmlAttribute& attribute : *tag.attributes) {
    if (attribute.name == name) return attribute.value;
  }
  return missing;
}

// The numbers of a value as Blender's exporter writes them on their line:
// the first three, between double quotes, one space apart. X3D separates
// numbers by any run of spaces (and commas).
std::string asBlenderLine(std::string_view value) {
  std::string line = "\"";
  int numbers = 0;
  std::size_t i = 0;
  while (numbers < 3) {
    while (i < value.size() && (value[i] == ' ' || value[i] == ',')) ++i;
    if (i == value.size()) break;
    if (numbers > 0) line.push_back(' ');
    while (i < value.size() && value[i] != ' ' && value[i] != ',') line.push_back(value[i++]);
    ++numbers;
  }
  line.push_back('"');
  return line;
}

}  // namespace

TransformReading::TransformReading(RecordTable& table, ScanFacts& facts, Positions positions)
    : table_(table), facts_(facts), reader_(*this), positions_(positions) {}

void TransformReading::finish() {
  reader_.finish();
  facts_.lines = reader_.lines();
  facts_.unclosedTransforms = static_cast<std::int64_t>(openTransforms_.size());
  std::sort(facts_.shearedParentLines.begin(), facts_.shearedParentLines.end());
}

bool TransformReading::wantsAttributes(std::string_view name) { return name == kTransform; }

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
  if (tag.name != kTransform) return;
  Affine world;
  if (positions_ == Positions::world) {
    world = openTransforms_.empty() ? mapOf(tag) : openTransforms_.back().world.then(mapOf(tag));
  }
  const std::string_view def = attributeOf(tag, "DEF", std::string_view());
  bool hasDef = false;
  for (const XmlAttribute& attribute : *tag.attributes) hasDef = hasDef || attribute.name == "DEF";
  const bool mesh = hasDef && def.find("ifs") != std::string_view::npos;
  if (hasDef) {
    ++facts_.transformLines;
    if (mesh) {
      // Mesh transforms, as the line scan skips them.
      ++facts_.meshTransformLines;
      if (def.find("pointData") != std::string_view::npos) {
        ++facts_.meshPointDataLines;
        for (auto open = openTransforms_.rbegin(); open != openTransforms_.rend(); ++open) {
          if (open->mesh) continue;
          if (facts_.nestedMeshPointDataLines++ == 0) facts_.firstMeshPointDataParentLine = open->line;
          break;
        }
      }
    } else {
      addRecord(def, tag, world);
    }
  }
  open(tag, world, mesh);
}

void TransformReading::open(const XmlStartTag& tag, const Affine& world, bool mesh) {
  Open opened{tag.line, world, mesh, std::nullopt, std::nullopt, false};
  if (unevenOpen_ > 0) {
    // The map from the innermost open one's scale down to this one's
    // contents, then from each open one's in turn: a parent of an uneven
    // scale shears what it holds where that map turns its axes.
    opened.own = mapOf(tag);
    Affine inner = *opened.own;
    for (auto it = openTransforms_.rbegin(); it != openTransforms_.rend(); ++it) {
      if (it->unevenScale && !it->sheared && shears(*it->unevenScale, inner)) {
        it->sheared = true;
        if (facts_.shearedParentLines.size() < ScanFacts::kShearLinesKept) {
          facts_.shearedParentLines.push_back(it->line);
        }
        ++facts_.shearedParents;
      }
      if (!it->own) break;  // no uneven one above it
      inner = it->own->then(inner);
    }
  }
  const std::array<double, 3> scale = numbersOf(attributeOf(tag, "scale", ""), std::array<double, 3>{1, 1, 1});
  if (isUneven(scale)) {
    opened.unevenScale = scale;
    ++unevenOpen_;
  }
  openTransforms_.push_back(opened);
}

void TransformReading::endElement(std::string_view name, std::int64_t) {
  if (name != kTransform || openTransforms_.empty()) return;
  if (openTransforms_.back().unevenScale) --unevenOpen_;
  openTransforms_.pop_back();
}

void TransformReading::malformed(std::int64_t line, XmlFault fault) {
  if (faults_.first.size() < XmlFaults::kKept) faults_.first.push_back({line, fault});
  ++faults_.count;
}

void TransformReading::addRecord(std::string_view def, const XmlStartTag& tag, const Affine& world) {
  std::string translation(attributeOf(tag, "translation", "0 0 0"));
  std::string scale(attributeOf(tag, "scale", "1 1 1"));
  if (positions_ == Positions::world) {
    const std::array<double, 3> axis = world.turn({1, 0, 0});
    const std::string radius = worldNumber(std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]));
    translation = worldNumber(world.offset[0]) + " " + worldNumber(world.offset[1]) + " " +
                  worldNumber(world.offset[2]);
    scale = radius + " " + radius + " " + radius;
  }
  if (def.ends_with(kTail)) def.remove_suffix(kTail.size());
  ByteBuffer& bytes = table_.recordBytes();
  const std::size_t start = bytes.size();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  bytes.append(def);
  lengths[TransformRecord::kDefName] = def.size();
  appendAttributeValues(asBlenderLine(translation), 3, true, bytes, &lengths[TransformRecord::kX]);
  appendAttributeValues(asBlenderLine(scale), 1, false, bytes, &lengths[TransformRecord::kRadius]);
  table_.closeRecord(start, lengths);
  RecordPlace place;
  place.line = tag.line;
  if (positions_ == Positions::asWritten) {
    for (auto open = openTransforms_.rbegin(); open != openTransforms_.rend(); ++open) {
      if (open->mesh) continue;
      place.parentLine = open->line;
      break;
    }
  }
  facts_.records.push_back(place);
}

std::vector<std::u16string> xmlReadingNotes(const XmlFaults& faults, Positions positions) {
  const auto wide = [](std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); };
  std::vector<std::u16string> notes;
  if (positions == Positions::world) {
    notes.push_back(u"the positions and radii are those in the world: each point's parent Transforms "
                    u"(translation, rotation, scale, center, scaleOrientation) applied (--world)");
  } else {
    notes.push_back(u"the Transforms are not written as Blender's exporter writes them (the Transform "
                    u"line, then one attribute a line), so the file was read as XML: each Transform's "
                    u"translation and scale wherever they stand");
  }
  for (const XmlFaultAt& fault : faults.first) {
    notes.push_back(u"line " + decimalText(fault.line) + u" is not well-formed XML: " + wide(faultText(fault.fault)) +
                    u"; what the line holds of the Transform there is left out");
  }
  const std::int64_t more = faults.count - static_cast<std::int64_t>(faults.first.size());
  if (more > 0) notes.push_back(decimalText(more) + u" more lines are not well-formed XML");
  return notes;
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
