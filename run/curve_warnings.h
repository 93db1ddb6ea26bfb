// Rules about the points taken together: the curves that their names make,
// the numbers missing among them, sizes that the include's three decimals
// cannot hold, and one object that stands for all of them. The single pass
// of includeWarnings and the rule-by-rule reference both add these.
#ifndef OSTRAFEL_RUN_CURVE_WARNINGS_H_
#define OSTRAFEL_RUN_CURVE_WARNINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/record_table.h"
#include "scan/scan_facts.h"

namespace ostrafel {

// True when the records' names hold more than ASCII and every one of them
// is valid UTF-8, as Blender writes them: the warnings then show the names
// decoded as UTF-8 (the include keeps their bytes as they are).
bool namesAreUtf8(const RecordTable& table);

// The first `characters` characters of a name's bytes, decoded as UTF-8 or
// in the ANSI code page; little more of the bytes is decoded than they take.
std::u16string decodedNameStart(std::string_view bytes, std::size_t characters, bool utf8);

// "pointData_003" (line 40), the name decoded as namesAreUtf8 says.
std::u16string recordNameText(const RecordTable& table, const ScanFacts& facts, std::int64_t n,
                              bool utf8);

// The warnings of these rules for a table that holds point data whose values
// are all numbers, in the order in which they matter; `prefix` starts the
// include's declared names.
std::vector<std::u16string> curveWarnings(const RecordTable& table, const ScanFacts& facts,
                                          const std::u16string& prefix, bool utf8);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_CURVE_WARNINGS_H_
