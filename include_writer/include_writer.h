// Writes the POV-Ray include file from the record table.
#ifndef OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_
#define OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_

#include <string>
#include <vector>

#include "scan/record_table.h"
#include "textio/text_line_writer.h"

namespace ostrafel {

// How the point array is declared: as POV-Ray 3.8's `array mixed`, whose
// column 1 holds each radius as a float, or for POV-Ray 3.7 (which 3.8 also
// loads), whose arrays hold one type only: column 1 holds each radius r as
// the vector <r, r, r>, so that pointArray[i][1].x is the radius.
enum class PointArrayForm { mixed, vectorsOnly };

// Writes the header and, when the table holds point-data records, the eight
// sections of declarations. `leftOutCones`, when given, says which cones the
// cone section leaves out (see writeCones), found by a pass that read the
// records' positions already.
void writeInclude(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                  PointArrayForm form = PointArrayForm::mixed,
                  const std::vector<bool>* leftOutCones = nullptr);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_
