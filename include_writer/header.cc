#include "include_writer/declared_names.h"
#include "include_writer/include_sections.h"
#include "text/code_page.h"

namespace ostrafel {

// Line 2 ends in a CR of its own and lines 5 and 6 are a lone CR, so these
// three end in CR CR LF. The fixed texts are ASCII, their own bytes in every
// ANSI code page; only the name is encoded.
void writeHeader(TextLineWriter& writer, const std::u16string& baseName) {
  std::string name;
  encodeAnsi(commentName(baseName), name);
  writer.writeLineBytes({"//   pointData from ", name, ".x3d"});
  writer.writeLineBytes({"//   p.wendlo 8.8.2023\r"});
  writer.writeLineBytes({"//   note: lathe requires positive x for all points"});
  writer.writeLineBytes({"//         prisms are plotted on z plane and extrude in y"});
  writer.writeLineBytes({"\r"});
  writer.writeLineBytes({"\r"});
}

}  // namespace ostrafel
