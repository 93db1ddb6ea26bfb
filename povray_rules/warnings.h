// What the user should know about an include that was written: the parts
// that POV-Ray will refuse, and the ones that will not show what the points
// in the scene say.
#ifndef OSTRAFEL_POVRAY_RULES_WARNINGS_H_
#define OSTRAFEL_POVRAY_RULES_WARNINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "include_writer/include_writer.h"
#include "povray_rules/include_facts.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"

namespace ostrafel {

// The warnings that `found` gives, one text each, in the order in which they
// matter to the user; none for an include that loads and follows the points
// in POV-Ray 3.8 or, for the `form` of --povray 3.7, in POV-Ray 3.7. The
// table and its facts name the records.
std::vector<std::u16string> warningTexts(const IncludeFacts& found, const RecordTable& table,
                                         const ScanFacts& facts, const std::u16string& baseName,
                                         PointArrayForm form);

// warningTexts of findIncludeFacts.
std::vector<std::u16string> includeWarnings(const RecordTable& table, const ScanFacts& facts,
                                            std::string_view leadingBytes, const std::u16string& baseName,
                                            PointArrayForm form = PointArrayForm::mixed);

}  // namespace ostrafel

#endif  // OSTRAFEL_POVRAY_RULES_WARNINGS_H_
