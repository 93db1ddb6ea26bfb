// The conversion of one X3D file into its include file: the core that the
// dialog run and the command line both call.
#ifndef OSTRAFEL_RUN_CONVERSION_H_
#define OSTRAFEL_RUN_CONVERSION_H_

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "include_writer/include_writer.h"
#include "files/file_system.h"
#include "xml/transform_reading.h"

namespace ostrafel {

enum class ConversionStatus {
  converted,    // the include file is written
  cannotOpen,   // the input could not be opened; nothing was written
  cannotRead,   // reading the input failed; nothing was written
  cannotWrite,  // the include could not be written; any earlier one is unchanged
  sameFile,     // the include would replace the input itself; nothing was written
  alreadyWritten,  // this call already wrote the same include from another input
  previewTaken,    // the preview scene would replace a file that ostrafel did not write;
                   // nothing was written
  cannotWritePreview,  // the preview scene could not be written, nor looked at before the
                       // include was; any earlier one is unchanged
};

// Whether the preview scene (preview/preview_scene.h) is written beside the
// include.
enum class Preview { none, beside };

struct Conversion {
  ConversionStatus status = ConversionStatus::converted;
  std::u16string inputPath;
  std::u16string baseName;
  std::u16string outputPath;
  // For alreadyWritten: the input that the include was written from.
  std::u16string earlierInputPath;
  // The preview scene beside the include, where one was asked for.
  std::u16string previewPath;
  std::int64_t pointDataCount = 0;
  // The cause of a failure, as the system reported it.
  std::error_code error;
  // Of an include that was written: how the file was read (notes), and what
  // the user should know about the include or a mistake in the scene
  // (warnings). Only warnings fail a --strict run.
  std::vector<std::u16string> notes;
  std::vector<std::u16string> warnings;

  bool converted() const { return status == ConversionStatus::converted; }
};

// Scans `inputPath` and writes its include file beside it. The input is
// closed before the include is created; a failure leaves every file as it
// was. Memory that runs out is a failure too (FileError::outOfMemory).
// `form` says how the point array is declared (see PointArrayForm). A file
// in Blender's line layout is scanned by lines; any other, and every file
// for world positions, is read as XML.
// With Preview::beside the preview scene is written after the include, never
// over a file that this program did not write (previewTaken); an include
// without point-data records declares no shape and gets none.
Conversion convertFile(FileSystem& fileSystem, const std::u16string& inputPath,
                       PointArrayForm form = PointArrayForm::mixed,
                       Positions positions = Positions::asWritten,
                       Preview preview = Preview::none);

// The conversions of one call, in turn: an include is written at most once,
// so that a second input with the same include (scene.x3d and scene.X3D)
// does not silently replace the first one's.
class ConversionSeries {
 public:
  explicit ConversionSeries(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
  Conversion convert(const std::u16string& inputPath, PointArrayForm form = PointArrayForm::mixed,
                     Positions positions = Positions::asWritten, Preview preview = Preview::none);

 private:
  struct Written {
    std::u16string outputPath;
    std::u16string inputPath;
  };
  FileSystem& fileSystem_;
  std::vector<Written> written_;
};

// The text of the summary message for `baseName` and the number of
// point-data records.
std::u16string summaryText(const std::u16string& baseName, std::int64_t pointDataCount);

// What went wrong, naming the file concerned ("cannot open " + path and so
// on), without the cause; empty text for a conversion that succeeded.
// (alreadyWritten: input + ": " + include + " was already written from " +
// the earlier input.)
std::u16string failureText(const Conversion& conversion);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_CONVERSION_H_
