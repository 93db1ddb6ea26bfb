// The include file written the straightforward way: every line put together
// as wide text from the records' wide texts and encoded on its own, as the
// include writer's sections once did. The writer's byte-formatting sections
// are compared with it.
#ifndef OSTRAFEL_TESTING_REFERENCE_PLAIN_INCLUDE_H_
#define OSTRAFEL_TESTING_REFERENCE_PLAIN_INCLUDE_H_

#include <string>

#include "scan/record_table.h"

namespace ostrafel {

// The bytes of the include file for `table` and `baseName`.
std::string plainInclude(const RecordTable& table, const std::u16string& baseName);

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_PLAIN_INCLUDE_H_
