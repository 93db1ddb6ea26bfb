// Records' names as the warnings show them: decoded as UTF-8 where the
// names are UTF-8, as Blender writes them, otherwise in the ANSI code page.
// The include keeps the names' bytes as they are.
#ifndef OSTRAFEL_POVRAY_RULES_RECORD_NAMES_H_
#define OSTRAFEL_POVRAY_RULES_RECORD_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/record_table.h"
#include "scan/scan_facts.h"

namespace ostrafel {

// True when the records' names hold more than ASCII and every one of them
// is valid UTF-8.
bool namesAreUtf8(const RecordTable& table);

// The first `characters` characters of a name's bytes, decoded as UTF-8 or
// in the ANSI code page; little more of the bytes is decoded than they take.
std::u16string decodedNameStart(std::string_view bytes, std::size_t characters, bool utf8);

// "pointData_003" (line 40): record n's name as a warning shows it, with
// the line of its Transform where the facts know it.
std::u16string recordNameText(const RecordTable& table, const ScanFacts& facts, std::int64_t n, bool utf8);

}  // namespace ostrafel

#endif  // OSTRAFEL_POVRAY_RULES_RECORD_NAMES_H_
