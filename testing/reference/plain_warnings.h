// The facts of findIncludeFacts, each rule in a pass of its own over the
// table, as plainly as the rules read: what the single pass is checked
// against. The curve facts are the program's own (findCurveFacts).
#ifndef OSTRAFEL_TESTING_REFERENCE_PLAIN_WARNINGS_H_
#define OSTRAFEL_TESTING_REFERENCE_PLAIN_WARNINGS_H_

#include <string>
#include <string_view>
#include <vector>

#include "include_writer/include_writer.h"
#include "povray_rules/include_facts.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"

namespace ostrafel {

IncludeFacts plainIncludeFacts(const RecordTable& table, const ScanFacts& facts, std::string_view leadingBytes);

// warningTexts of plainIncludeFacts.
std::vector<std::u16string> plainIncludeWarnings(const RecordTable& table, const ScanFacts& facts,
                                                 std::string_view leadingBytes,
                                                 const std::u16string& baseName,
                                                 PointArrayForm form = PointArrayForm::mixed);

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_PLAIN_WARNINGS_H_
