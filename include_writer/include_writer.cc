#include "include_writer/include_writer.h"

namespace ostrafel {

// For now the file holds the header only.
void writeInclude(TextLineWriter& writer, const RecordTable& /*table*/,
                  const std::u16string& baseName) {
  writer.writeLine(u"//   pointData from " + baseName + u".x3d");
  writer.writeLine(u"//   p.wendlo 8.8.2023\r");
  writer.writeLine(u"//   note: lathe requires positive x for all points");
  writer.writeLine(u"//         prisms are plotted on z plane and extrude in y");
  writer.writeLine(u"\r");
  writer.writeLine(u"\r");
}

}  // namespace ostrafel
