#include "xml/transform_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "scan/text_ops.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

constexpr std::string_view kTransform = "Transform";
constexpr std::string_view kMeta = "meta";

// The attribute `name` of the tag, or none.
const XmlAttribute* findAttribute(const XmlStartTag& tag, std::string_view name) {
  for (const XmlAttribute& attribute : *tag.attributes) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

// The value of attribute `name`, or `missing` when the tag has none.
std::string_view attributeOf(const XmlStartTag& tag, std::string_view name, std::string_view missing) {
  const XmlAttribute* attribute = findAttribute(tag, name);
  return attribute != nullptr ? attribute->value : missing;
}

}  // namespace

TransformReading::TransformReading(RecordTable& table, ScanFacts& facts, Positions positions)
    : table_(&table), facts_(facts), reader_(*this), positions_(positions) {}

TransformReading::TransformReading(ScanFacts& facts, ShearedParentsOnly)
    : table_(nullptr), facts_(facts), reader_(*this), positions_(Positions::asWritten) {}

void TransformReading::finish() {
  reader_.finish();
  facts_.lines = reader_.lines();
  facts_.unclosedTransforms = static_cast<std::int64_t>(openTransforms_.size());
  facts_.malformed = faults_.count;
  facts_.rootUnclosed = depth_ > 0;
  std::stable_sort(sheared_.begin(), sheared_.end(),
                   [](const TransformAt& a, const TransformAt& b) { return a.line < b.line; });
  for (const TransformAt& parent : sheared_) {
    facts_.shearedParentLines.push_back(parent.line);
    facts_.shearedParentRecords.push_back(parent.record);
  }
}

bool TransformReading::wantsAttributes(std::string_view name) {
  return name == kTransform || (name == kMeta && table_ != nullptr);
}

// The fields that a record or a world position is made of; the others are
// passed over.
bool TransformReading::keepsAttribute(std::string_view name) {
  static constexpr std::string_view kKept[] = {"DEF",    "translation", "scale",  "rotation",
                                               "center", "scaleOrientation", "name", "content"};
  return std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept);
}

namespace {

// The numbers of field `name` of a Transform tag into `numbers`, which hold
// X3D's default; false where the value is not N finite numbers, whose
// default then stays.
template <std::size_t N>
bool readField(const XmlStartTag& tag, std::string_view name, std::array<double, N>& numbers) {
  const XmlAttribute* attribute = findAttribute(tag, name);
  if (attribute == nullptr) return true;
  const std::optional<std::array<double, N>> read = numbersOf<N>(attribute->value);
  if (read) numbers = *read;
  return read.has_value();
}

// The map of a Transform tag's fields, and which of its parts depend on
// none that is not numbers.
Affine mapOf(const XmlStartTag& tag, WorldKnown& known) {
  TransformFields f;
  const bool translation = readField(tag, "translation", f.translation);
  const bool rotation = readField(tag, "rotation", f.rotation);
  const bool scale = readField(tag, "scale", f.scale);
  const bool center = readField(tag, "center", f.center);
  const bool orientation = readField(tag, "scaleOrientation", f.scaleOrientation);
  known.linear = rotation && scale && orientation;
  known.offset = translation && center && (known.linear || f.center == std::array<double, 3>{0, 0, 0});
  return transformMap(f);
}

}  // namespace

void TransformReading::startElement(const XmlStartTag& tag) {
  ++depth_;
  if (tag.name == kMeta && table_ != nullptr && attributeOf(tag, "name", "") == "generator" &&
      facts_.generator == ScanFacts::Generator::unnamed) {
    facts_.generator = generatorNamed(attributeOf(tag, "content", ""));
  }
  if (tag.name != kTransform) return;
  // The Transform's own map, where the world positions or the shear of an
  // uneven parent need it.
  WorldKnown known;
  std::optional<Affine> own;
  if (positions_ == Positions::world || unevenOpen_ > 0) own = mapOf(tag, known);
  Affine world;
  if (positions_ == Positions::world) {
    world = *own;
    if (!openTransforms_.empty()) {
      const Open& parent = openTransforms_.back();
      world = parent.world.then(world);
      // The offset is the parent's linear part applied to this one's, and
      // the parent's offset.
      known.offset = known.offset && parent.known.linear && parent.known.offset;
      known.linear = known.linear && parent.known.linear;
    }
  }
  const XmlAttribute* defAttribute = findAttribute(tag, "DEF");
  const bool hasDef = defAttribute != nullptr;
  const std::string_view def = hasDef ? defAttribute->value : std::string_view();
  const bool mesh = hasDef && def.find("ifs") != std::string_view::npos;
  const bool meshPointData = mesh && def.find("pointData") != std::string_view::npos;
  // Mesh transforms are skipped, as the line scan skips them.
  const bool record = opensRecord(hasDef, mesh);
  if (table_ == nullptr) {
    if (record) ++records_;
  } else {
    countTransform(facts_, hasDef, mesh, meshPointData);
    if (meshPointData) {
      // The record's own Transform is not open yet.
      const TransformAt parent = parentOf(openTransforms_, 0);
      if (parent.line != 0) countNestedMeshPointData(facts_, parent);
    }
    if (record) {
      addRecord(def, tag, world, known);
      records_ = table_->recordCount();
    }
  }
  open(tag, world, known, mesh, record ? records_ : 0, own);
}

void TransformReading::open(const XmlStartTag& tag, const Affine& world, WorldKnown known, bool mesh,
                            std::int64_t record, const std::optional<Affine>& own) {
  Open opened{tag.line, world, known, mesh, record, std::nullopt, std::nullopt, false};
  if (unevenOpen_ > 0) {
    // The map from the innermost open one's scale down to this one's
    // contents, then from each open one's in turn: a parent of an uneven
    // scale shears what it holds where that map turns its axes.
    opened.own = own;
    Affine inner = *opened.own;
    for (auto it = openTransforms_.rbegin(); it != openTransforms_.rend(); ++it) {
      if (it->unevenScale && !it->sheared && shears(*it->unevenScale, inner)) {
        it->sheared = true;
        if (sheared_.size() < ScanFacts::kShearLinesKept) sheared_.push_back({it->line, it->record});
        ++facts_.shearedParents;
      }
      if (!it->own) break;  // no uneven one above it
      inner = it->own->then(inner);
    }
  }
  std::array<double, 3> scale{1, 1, 1};
  if (readField(tag, "scale", scale) && isUneven(scale)) {
    opened.unevenScale = scale;
    ++unevenOpen_;
  }
  openTransforms_.push_back(opened);
}

void TransformReading::endElement(std::string_view name, std::int64_t) {
  if (depth_ > 0) --depth_;
  if (name != kTransform || openTransforms_.empty()) return;
  if (openTransforms_.back().unevenScale) --unevenOpen_;
  openTransforms_.pop_back();
}

void TransformReading::malformed(std::int64_t line, XmlFault fault) {
  // Past kKept faults only the count grows, so a badly broken file cannot lengthen the list
  // without end.
  if (faults_.first.size() < XmlFaults::kKept) faults_.first.push_back({line, fault});
  ++faults_.count;
}

void TransformReading::addRecord(std::string_view def, const XmlStartTag& tag, const Affine& world,
                                 WorldKnown known) {
  const std::string_view translation = attributeOf(tag, "translation", "0 0 0");
  const std::string_view scale = attributeOf(tag, "scale", "1 1 1");
  NumberTexts<char> position = valueNumberTexts(translation);
  NumberTexts<char> radius = valueNumberTexts(scale);
  // With world positions, the texts of the world numbers.
  std::array<std::string, 4> worldTexts;
  if (positions_ == Positions::world) worldValues(tag, world, known, worldTexts, position, radius);
  const std::string_view name = recordNameOfDef(def);
  ByteBuffer& bytes = table_->recordBytes();
  const std::size_t start = bytes.size();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  bytes.append(name);
  lengths[TransformRecord::kDefName] = name.size();
  appendValueTexts(position, 3, true, bytes, &lengths[TransformRecord::kX]);
  appendValueTexts(radius, 1, false, bytes, &lengths[TransformRecord::kRadius]);
  table_->closeRecord(start, lengths);
  RecordPlace place;
  place.line = tag.line;
  if (positions_ == Positions::asWritten) {
    // The record's own Transform is not open yet.
    const TransformAt parent = parentOf(openTransforms_, 0);
    place.parentLine = parent.line;
    place.parentRecord = parent.record;
  } else if (!openTransforms_.empty()) {
    // Every Transform around it, a mesh's or one without DEF too, moved it.
    ++facts_.recordsMovedToWorld;
  }
  facts_.records.push_back(place);
}

// With world positions, a translation or scale of the Transform's own that
// is not three finite numbers stays as written, and its warning is the one
// that the reading without them gives; the others become world numbers,
// none where they depend on a value that is not numbers: their texts go
// into `texts` (x, y, z and the radius), which `position` and `radius` then
// take as the line of them one space apart is cut.
void TransformReading::worldValues(const XmlStartTag& tag, const Affine& world, WorldKnown known,
                                   std::array<std::string, 4>& texts, NumberTexts<char>& position,
                                   NumberTexts<char>& radius) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  bool finite = true;
  if (numbersOf<3>(attributeOf(tag, "translation", "0 0 0"))) {
    const std::array<double, 3> at = known.offset ? world.offset : std::array<double, 3>{kNone, kNone, kNone};
    for (std::size_t i = 0; i < 3; ++i) texts[i] = worldNumber(at[i]);
    position = {{{texts[0], true}, {texts[1], true}, {texts[2], false}}};
    finite = std::isfinite(at[0]) && std::isfinite(at[1]) && std::isfinite(at[2]);
  }
  if (numbersOf<3>(attributeOf(tag, "scale", "1 1 1"))) {
    const double length = known.linear ? lengthOf(world.turn({1, 0, 0})) : kNone;
    texts[3] = worldNumber(length);
    radius[0] = {texts[3], true};
    finite = finite && std::isfinite(length);
  }
  if (finite) return;
  if (faults_.notFiniteLines.size() < XmlFaults::kKept) faults_.notFiniteLines.push_back(tag.line);
  ++faults_.notFiniteCount;
}

namespace {

// The Transforms whose world numbers are not finite, by line.
std::u16string notFiniteNote(const XmlFaults& faults) {
  const bool one = faults.notFiniteCount == 1;
  std::u16string lines;
  for (std::size_t i = 0; i < faults.notFiniteLines.size(); ++i) {
    if (i > 0) lines += u", ";
    lines += decimalText(faults.notFiniteLines[i]);
  }
  const std::int64_t more = faults.notFiniteCount - static_cast<std::int64_t>(faults.notFiniteLines.size());
  if (more > 0) lines += u" and " + decimalText(more) + u" more";
  return std::u16string(one ? u"the world position or radius of the Transform of line " :
                              u"the world positions or radii of the Transforms of lines ") +
         lines + (one ? u" is not a finite number: its" : u" are not finite numbers: their") +
         u" translation, rotation, scale, center or scaleOrientation, or that of a Transform around, is not "
         u"numbers, or the numbers multiply past the largest one; the include holds no number there (--world)";
}

}  // namespace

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
  if (faults.notFiniteCount > 0) warnings.push_back(notFiniteNote(faults));
  return warnings;
}

namespace {

// Feeds `file` to its end to `reading`, then finishes it. The cause of a
// read error, or none.
std::error_code feedFile(InputFile& file, TransformReading& reading) {
  const std::unique_ptr<char[]> buffer(new char[kReadBlockSize]);
  std::error_code error;
  for (;;) {
    const std::size_t got = file.read(buffer.get(), kReadBlockSize, error);
    if (got == 0) break;
    reading.feed(std::string_view(buffer.get(), got));
  }
  reading.finish();
  return error;
}

}  // namespace

std::error_code readTransforms(InputFile& file, RecordTable& table, ScanFacts& facts,
                               XmlFaults& faults, Positions positions) {
  TransformReading reading(table, facts, positions);
  const std::error_code error = feedFile(file, reading);
  faults = reading.faults();
  return error;
}

std::error_code readShearedParents(InputFile& file, ScanFacts& facts) {
  ScanFacts read;
  TransformReading reading(read, TransformReading::ShearedParentsOnly{});
  const std::error_code error = feedFile(file, reading);
  facts.shearedParents = read.shearedParents;
  facts.shearedParentLines = std::move(read.shearedParentLines);
  facts.shearedParentRecords = std::move(read.shearedParentRecords);
  return error;
}

}  // namespace ostrafel
