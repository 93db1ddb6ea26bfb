// Writes the POV-Ray include file from the record table.
#ifndef OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_
#define OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_

#include <string>

#include "scan/record_table.h"
#include "textio/text_line_writer.h"

namespace ostrafel {

// Writes the header and, when the table holds point-data records, the eight
// sections of declarations.
void writeInclude(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_
