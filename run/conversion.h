// The conversion of one X3D file into its include file: the core that the
// dialog run and the command line both call.
#ifndef OSTRAFEL_RUN_CONVERSION_H_
#define OSTRAFEL_RUN_CONVERSION_H_

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "textio/file_system.h"

namespace ostrafel {

enum class ConversionStatus {
  converted,    // the include file is written
  cannotOpen,   // the input could not be opened; nothing was written
  cannotRead,   // reading the input failed; nothing was written
  cannotWrite,  // the include could not be written; any earlier one is unchanged
  sameFile,     // the include would replace the input itself; nothing was written
};

struct Conversion {
  ConversionStatus status = ConversionStatus::converted;
  std::u16string inputPath;
  std::u16string baseName;
  std::u16string outputPath;
  std::int64_t pointDataCount = 0;
  // The cause of a failure, as the system reported it.
  std::error_code error;
  // What the user should know about an include that was written.
  std::vector<std::u16string> warnings;

  bool converted() const { return status == ConversionStatus::converted; }
};

// Scans `inputPath` and writes its include file beside it. The input is
// closed before the include is created; a failure leaves every file as it
// was.
Conversion convertFile(FileSystem& fileSystem, const std::u16string& inputPath);

// The text of the summary message for `baseName` and the number of
// point-data records.
std::u16string summaryText(const std::u16string& baseName, std::int64_t pointDataCount);

// What went wrong, naming the file concerned ("cannot open " + path and so
// on), without the cause; empty text for a conversion that succeeded.
std::u16string failureText(const Conversion& conversion);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_CONVERSION_H_
