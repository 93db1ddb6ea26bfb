// What the user should know about an include that was written: the parts
// that POV-Ray will refuse, and the ones that will not show what the points
// in the scene say.
#ifndef OSTRAFEL_RUN_WARNINGS_H_
#define OSTRAFEL_RUN_WARNINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "include_writer/include_writer.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"

namespace ostrafel {

// Every warning about a refusal says this, so that scripts and tests can tell
// refusals from the rest.
inline constexpr char16_t kRefusal[] = u"POV-Ray refuses the include";

// True when the first bytes of a file are UTF-16 text: a byte-order mark, or
// zero bytes in every other place while the bytes beside them are ASCII.
bool looksLikeUtf16(std::string_view leadingBytes);

// The warnings, one text each, in the order in which they matter to the
// user; none for an include that loads and follows the points, in POV-Ray
// 3.8 or, for the `form` of --povray 3.7, in POV-Ray 3.7.
// `leadingBytes` are the first bytes of the text that was scanned. The pass
// over the records reads every position: when `leftOutCones` is given and
// the table holds point data, it gets for the include writer which cones
// between consecutive records are left out (see writeCones).
std::vector<std::u16string> includeWarnings(const RecordTable& table, const ScanFacts& facts,
                                            std::string_view leadingBytes,
                                            const std::u16string& baseName,
                                            PointArrayForm form = PointArrayForm::mixed,
                                            std::vector<bool>* leftOutCones = nullptr);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_WARNINGS_H_
