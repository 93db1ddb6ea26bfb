#include "include_writer/declared_names.h"
#include "include_writer/include_sections.h"

namespace ostrafel {

// Line 2 ends in a CR of its own and lines 5 and 6 are a lone CR, so these
// three end in CR CR LF.
void writeHeader(TextLineWriter& writer, const std::u16string& baseName) {
  writer.writeLine(u"//   pointData from " + commentName(baseName) + u".x3d");
  writer.writeLine(u"//   p.wendlo 8.8.2023\r");
  writer.writeLine(u"//   note: lathe requires positive x for all points");
  writer.writeLine(u"//         prisms are plotted on z plane and extrude in y");
  writer.writeLine(u"\r");
  writer.writeLine(u"\r");
}

}  // namespace ostrafel
