// The patterns of one filter pair as a chooser that matches case by case
// needs them. A pair's pattern may list several, separated by ";"
// ("*.x3d;*.x3dv"), and on Windows they match whatever the letters' case.
#ifndef OSTRAFEL_DIALOGS_FILE_PATTERNS_H_
#define OSTRAFEL_DIALOGS_FILE_PATTERNS_H_

#include <string>
#include <vector>

namespace ostrafel {

// Splits `pattern` at each ";", drops empty parts and the spaces around each
// part, and writes every ASCII letter as a bracket of both cases, so that
// "*.x3d" becomes "*.[xX]3[dD]". Characters that a glob reads specially keep
// their meaning.
std::vector<std::u16string> caseBlindPatterns(const std::u16string& pattern);

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_FILE_PATTERNS_H_
