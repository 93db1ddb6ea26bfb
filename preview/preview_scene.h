// The preview scene: a POV-Ray scene beside the include that shows its seven
// shapes at once, each in a place of its own with its name under it.
#ifndef OSTRAFEL_PREVIEW_PREVIEW_SCENE_H_
#define OSTRAFEL_PREVIEW_PREVIEW_SCENE_H_

#include <string>
#include <string_view>
#include <system_error>

#include "include_writer/include_writer.h"
#include "scan/record_table.h"
#include "files/file_system.h"
#include "textio/text_line_writer.h"

namespace ostrafel {

// The first line of every preview scene: it tells a scene that this program
// wrote, which it may write again, from one the user wrote.
inline constexpr std::string_view kPreviewFirstLine =
    "// Preview scene written by ostrafel --preview, which writes it again when run again.";

// Writes the scene for the include `baseName`.inc of `table` in `form`:
// the #version that the form needs, the include, a camera and lights, and
// each shape moved and scaled by its box (see shapeBoxes) into a place of
// its own. The table must hold point-data records (the include declares no
// shape otherwise).
void writePreview(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                  PointArrayForm form);

// Who wrote the file at `path`.
enum class PreviewOwner {
  nobody,   // there is no file
  preview,  // a preview scene, by its first line
  other,    // anything else: a file the user wrote
};
// The owner of the file at `path`; `error` gives the cause where that
// cannot be told (the file is there but cannot be read).
PreviewOwner previewOwner(FileSystem& fileSystem, const std::u16string& path, std::error_code& error);

}  // namespace ostrafel

#endif  // OSTRAFEL_PREVIEW_PREVIEW_SCENE_H_
