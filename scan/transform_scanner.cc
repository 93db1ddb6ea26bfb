#include "scan/transform_scanner.h"

namespace ostrafel {

// For now the scan reads the input to its end and finds no record.
void scan(TextLineReader& reader, RecordTable& /*table*/) {
  while (!reader.atEnd()) reader.readUndecodedLine();
}

}  // namespace ostrafel
