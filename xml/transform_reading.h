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
#include "textio/file_system.h"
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
};

// One record per Transform element with a DEF attribute that holds no
// "ifs", in document order. Its name is the DEF value less a "_TRANSFORM"
// tail; its values are those of its translation and scale attributes
// (X3D's defaults, 0 0 0 and 1 1 1, where one is missing), written as
// Blender writes them and cut as the line scan cuts them.
//
// With world positions, a record's position is where its Transform's
// origin lies in the world, its parents' maps applied in X3D's order
// (translation, center, rotation, scale orientation and scale), and its
// radius the length of its own x axis in the world, scaled by its x scale
// and those of its parents: each rounded to three decimals. Its
// place then names no parent, whose values it no longer depends on.
enum class Positions { asWritten, world };

class TransformReading final : private XmlEvents {
 public:
  TransformReading(RecordTable& table, ScanFacts& facts, Positions positions = Positions::asWritten);
  void feed(std::string_view bytes) { reader_.feed(bytes); }
  // The input ends: facts.lines is set.
  void finish();
  const XmlFaults& faults() const { return faults_; }

 private:
  bool wantsAttributes(std::string_view name) override;
  void startElement(const XmlStartTag& tag) override;
  void endElement(std::string_view name, std::int64_t line) override;
  void malformed(std::int64_t line, XmlFault fault) override;
  void addRecord(std::string_view def, const XmlStartTag& tag, const Affine& world);

  RecordTable& table_;
  ScanFacts& facts_;
  XmlReader reader_;
  XmlFaults faults_;
  Positions positions_;
  struct Open {
    std::int64_t line;
    Affine world;  // where its contents lie in the world
    bool mesh;     // a DEF that holds "ifs": no record's parent
    // Its scale where it is uneven, and its own map where an uneven one
    // holds it, for the shear that the two give.
    std::optional<std::array<double, 3>> unevenScale;
    std::optional<Affine> own;
    bool sheared = false;
  };
  // Notes the parents that the Transform of `tag` shears (see
  // ScanFacts::shearedParents) and adds it to the open ones.
  void open(const XmlStartTag& tag, const Affine& world, bool mesh);
  std::vector<Open> openTransforms_;  // outermost first
  std::size_t unevenOpen_ = 0;        // of them, the ones with an uneven scale
};

// What the user is told of a reading as XML, one warning each: that the
// file was read so, its first faults by line, and how many more there were.
// With world positions, that the positions are those in the world.
std::vector<std::u16string> xmlReadingNotes(const XmlFaults& faults, Positions positions);

// Reads `file` to its end with a TransformReading. The cause of a read
// error, or none.
std::error_code readTransforms(InputFile& file, RecordTable& table, ScanFacts& facts,
                               XmlFaults& faults, Positions positions = Positions::asWritten);

}  // namespace ostrafel

#endif  // OSTRAFEL_XML_TRANSFORM_READING_H_
