// The second way of reading an X3D file, for files not in the line layout
// of Blender's exporter: its Transform elements read as XML, wherever and
// however their attributes are written. Gives the records and facts that
// the line scan gives for the same scene in Blender's layout.
#ifndef OSTRAFEL_XML_TRANSFORM_READING_H_
#define OSTRAFEL_XML_TRANSFORM_READING_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "scan/text_ops.h"
#include "files/file_system.h"
#include "xml/world_transform.h"
#include "xml/xml_reader.h"

namespace ostrafel {

struct XmlFaultAt {
  std::int64_t line;
  XmlFault fault;
};

// The faults of a reading: the first few, and how many there were.
struct XmlFaults {
  static constexpr std::size_t kKept = 8;
  std::vector<XmlFaultAt> first;
  std::int64_t count = 0;
  // With world positions: the lines of the records whose world position or
  // radius is not a finite number (the first few), and how many there were.
  std::vector<std::int64_t> notFiniteLines;
  std::int64_t notFiniteCount = 0;
};

// One record per Transform element with a DEF attribute that holds no
// "ifs", in document order. Its name is the DEF value less a "_TRANSFORM"
// tail (recordNameOfDef); its values are those of its translation and
// scale attributes (X3D's defaults, 0 0 0 and 1 1 1, where one is
// missing), their numbers cut as the line scan cuts the line that Blender
// writes of them (valueNumberTexts, appendValueTexts in scan/text_ops.h).
//
// With world positions, a record's position is where its Transform's
// origin lies in the world, its parents' maps applied in X3D's order
// (translation, center, rotation, scale orientation and scale), and its
// radius the length of its own x axis in the world, scaled by its x scale
// and those of its parents: each rounded to three decimals. Its
// place then names no parent, whose values it no longer depends on; such a
// record is counted in facts.recordsMovedToWorld.
enum class Positions { asWritten, world };

// Which parts of a world map depend on no field value that is not numbers.
struct WorldKnown {
  bool linear = true;
  bool offset = true;
};

class TransformReading final : private XmlEvents {
 public:
  TransformReading(RecordTable& table, ScanFacts& facts, Positions positions = Positions::asWritten);
  // A reading that fills only the sheared parents of `facts` (and their
  // lines and records), for a file whose records the line scan gives.
  struct ShearedParentsOnly {};
  TransformReading(ScanFacts& facts, ShearedParentsOnly);
  void feed(std::string_view bytes) { reader_.feed(bytes); }
  // The input ends: facts.lines is set.
  void finish();
  const XmlFaults& faults() const { return faults_; }

 private:
  bool wantsAttributes(std::string_view name) override;
  bool keepsAttribute(std::string_view name) override;
  void startElement(const XmlStartTag& tag) override;
  void endElement(std::string_view name, std::int64_t line) override;
  void malformed(std::int64_t line, XmlFault fault) override;
  void addRecord(std::string_view def, const XmlStartTag& tag, const Affine& world, WorldKnown known);
  void worldValues(const XmlStartTag& tag, const Affine& world, WorldKnown known, std::array<std::string, 4>& texts,
                   NumberTexts<char>& position, NumberTexts<char>& radius);

  RecordTable* table_;  // none where only the sheared parents are read
  std::int64_t records_ = 0;  // the records so far
  ScanFacts& facts_;
  XmlReader reader_;
  XmlFaults faults_;
  Positions positions_;
  struct Open {
    std::int64_t line;
    Affine world;  // where its contents lie in the world
    WorldKnown known;
    bool mesh;     // a DEF that holds "ifs": no record's parent
    std::int64_t record;  // the record it is, or 0
    // Its scale where it is uneven, and its own map where an uneven one
    // holds it, for the shear that the two give.
    std::optional<std::array<double, 3>> unevenScale;
    std::optional<Affine> own;
    bool sheared = false;
  };
  // Notes the parents that the Transform of `tag` shears (see
  // ScanFacts::shearedParents) and adds it to the open ones.
  void open(const XmlStartTag& tag, const Affine& world, WorldKnown known, bool mesh, std::int64_t record,
            const std::optional<Affine>& own);
  std::vector<TransformAt> sheared_;  // the first sheared parents found
  std::vector<Open> openTransforms_;  // outermost first
  std::size_t unevenOpen_ = 0;        // of them, the ones with an uneven scale
  std::int64_t depth_ = 0;            // elements open
};

// What the user is told of how the file was read as XML, one note each: that
// it was read so or, with world positions, that they are world positions
// (only where some record lies inside another Transform, whose maps moved it).
std::vector<std::u16string> xmlReadingNotes(const ScanFacts& facts, Positions positions);

// The warnings of a reading's faults: the first ones by line, and how many
// more there were (each left part of the file out); with world positions,
// which world numbers are not finite.
std::vector<std::u16string> xmlFaultWarnings(const XmlFaults& faults);

// Reads `file` to its end with a TransformReading that fills only the
// sheared parents of `facts`, which it sets. The cause of a read error, or
// none.
std::error_code readShearedParents(InputFile& file, ScanFacts& facts);

// Reads `file` to its end with a TransformReading. The cause of a read
// error, or none.
std::error_code readTransforms(InputFile& file, RecordTable& table, ScanFacts& facts,
                               XmlFaults& faults, Positions positions = Positions::asWritten);

}  // namespace ostrafel

#endif  // OSTRAFEL_XML_TRANSFORM_READING_H_
