// What the rules that POV-Ray imposes on an include find in a record table:
// the facts from which the warnings' texts are made (see warningTexts). The
// program's single pass over the records and the tests' reference, which
// follows each rule on its own, both fill this one structure.
#ifndef OSTRAFEL_POVRAY_RULES_INCLUDE_FACTS_H_
#define OSTRAFEL_POVRAY_RULES_INCLUDE_FACTS_H_

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "povray_rules/warning_texts.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"

namespace ostrafel {

// The records that one rule found: the first kNamedRecords by number, the
// rest only counted, so that a rule that holds for a million records keeps
// no list of them.
struct RecordList {
  std::int64_t named[warning_text::kNamedRecords] = {};
  std::int64_t count = 0;

  void add(std::int64_t n) {
    if (count < static_cast<std::int64_t>(warning_text::kNamedRecords)) named[count] = n;
    ++count;
  }
  // Takes back the record added last.
  void dropLast() { --count; }
  bool empty() const { return count == 0; }
  bool operator==(const RecordList& other) const;
};

// The point-data records taken together: the curves that their names make,
// the numbers missing among them, and sizes that three decimals cannot hold.
struct CurveFacts {
  struct Curve {
    std::string stem;  // the name less its trailing numbers and separators
    std::int64_t points = 0;
    bool operator==(const Curve&) const = default;
  };
  std::vector<Curve> curves;             // the stems of two points or more, by name
  std::vector<std::string> missingNames;  // the first kNamedRecords numbers missing, as names
  std::int64_t missing = 0;
  RecordList zeroRadius;  // radii that are 0 in the include
  double span = 0;        // the largest extent of the points along x, y or z
  bool operator==(const CurveFacts&) const = default;
};

struct IncludeFacts {
  bool utf16 = false;      // the text is UTF-16: nothing else is looked for
  bool utf8Names = false;  // the names are shown decoded as UTF-8 (namesAreUtf8)
  std::int64_t pointData = 0;

  // Without point data.
  RecordList otherCase;       // names that begin with "pointdata" in another case
  std::int64_t instance = 0;  // a record whose name holds "pointData" after its start

  // With point data.
  RecordList notNumbers;  // values that are no numbers: the first section that holds one stops POV-Ray
  bool pointDataBad = false;  // among them a point-data record
  RecordList negativeX;  // point-data records but the first and the last with x < 0
  RecordList negativeRadius;       // point-data records with a radius < 0: in every shape of radii
  RecordList negativeOtherRadius;  // other records with a radius < 0: in the spheres and cones
  RecordList others;  // records that are no point data
  RecordList nested;  // point-data records inside another Transform
  RecordList outOfOrder;
  bool flatZ = false;  // the outline in x and z has no area
  bool flatY = false;  // the outline in x and y has no area
  // Every point-data radius 1, while no point is as far as that from the one
  // before.
  bool allRadiusOne = false;
  // Two point-data records or more, all at one position (points moved in
  // Blender's Edit Mode keep their origins in one place).
  bool onePlace = false;
  // Two records or more, and every cone between two in a row is left out
  // (isDegenerateCone): the union of cones holds nothing.
  bool noCones = false;
  CurveFacts curve;

  bool operator==(const IncludeFacts&) const = default;
};

// True when the first bytes of a file are UTF-16 text: a byte-order mark, or
// zero bytes in every other place while the bytes beside them are ASCII.
bool looksLikeUtf16(std::string_view leadingBytes);

// The facts of `table`, in one pass over its records (each value text read
// once). `leadingBytes` are the first bytes of the text that was scanned.
IncludeFacts findIncludeFacts(const RecordTable& table, const ScanFacts& facts, std::string_view leadingBytes);

// The curve facts of a table that holds point data.
CurveFacts findCurveFacts(const RecordTable& table);

// The curve facts gathered one point-data record at a time, in the table's
// order, from the values that the caller has read already: `xyz` and
// `radius` are povrayNumber of the record's texts. findCurveFacts reads them
// itself; the pass over the records hands over its own.
class CurveFactsFinder {
 public:
  void add(std::int64_t n, std::string_view name, const std::optional<double> (&xyz)[3],
           const std::optional<double>& radius);
  CurveFacts finish();

 private:
  // Numbers first to last of a stem, every one of them seen.
  struct Run {
    std::int64_t first = 0;
    std::int64_t last = 0;
  };
  // The points of one stem: how many, the runs of their numbers in the
  // order they came (one run for numbers that count up or down without a
  // gap), and a name to renumber.
  struct Stem {
    std::int64_t points = 0;
    std::vector<Run> runs;
    std::string_view sampleName;
    std::string_view sampleDigits;
  };
  void findGaps();

  std::map<std::string_view, Stem> stems_;
  Stem* lastStem_ = nullptr;  // the stem of the point before, named lastStemName_
  std::string_view lastStemName_;
  double low_[3] = {INFINITY, INFINITY, INFINITY};
  double high_[3] = {-INFINITY, -INFINITY, -INFINITY};
  CurveFacts found_;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_POVRAY_RULES_INCLUDE_FACTS_H_
