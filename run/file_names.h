// The names derived from the chosen input path. Which characters separate
// folders depends on the platform's style: on Windows backslash and slash
// alike, on POSIX only the slash, a backslash being part of a name there.
// Nothing is normalised and the file system is not asked.
#ifndef OSTRAFEL_RUN_FILE_NAMES_H_
#define OSTRAFEL_RUN_FILE_NAMES_H_

#include <string>

#include "files/path_style.h"

namespace ostrafel {

// The folder part, with its closing separator; empty without a separator.
std::u16string pathPart(const std::u16string& path, PathStyle style);
// The characters after the last separator; the whole path without one.
std::u16string filePart(const std::u16string& path, PathStyle style);
// The file part less its last four characters (five for one that ends in
// ".x3dz", in either case of letters, a compressed scene); empty when it has
// four or fewer.
std::u16string baseName(const std::u16string& path, PathStyle style);
// pathPart + baseName + ".inc".
std::u16string outputPath(const std::u16string& path, PathStyle style);
// pathPart + baseName + "_preview.pov": the preview scene beside the include.
std::u16string previewPath(const std::u16string& path, PathStyle style);
// Whether the program at `programPath` is the one for POV-Ray 3.7: its file
// part holds "povray37" in either case of letters (ostrafel-povray37.exe,
// and a copy of it as Windows names one, "ostrafel-povray37 - Copy.exe").
// Its includes are then those of --povray 3.7 unless told otherwise.
bool namesPovray37Program(const std::u16string& programPath, PathStyle style);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_FILE_NAMES_H_
