/*
 * Finds the last separator of a path and builds the derived names from the two sides of it. Each
 * split goes through fileStart, so folder and file part join to the whole path again, and the
 * include and the preview scene share one base name. Lengths count UTF-16 units.
 */
#include "run/file_names.h"

#include <string_view>

namespace ostrafel {
namespace {

// Index just past the last separator, or 0.
std::size_t fileStart(std::u16string_view path, PathStyle style) {
  // i stays one ahead of the unit tested, so the unsigned index ends at 0 without wrapping; "a/b"
  // gives 2.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1], style)) return i;
  }
  return 0;
}

// True for a file name that ends in ".x3dz", in either case of letters.
bool endsInCompressedX3d(std::u16string_view file) {
  // A shorter name would make size() - 5 wrap around.
  if (file.size() < 5) return false;
  char16_t ending[5];
  for (std::size_t i = 0; i < 5; ++i) {
    char16_t c = file[file.size() - 5 + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    ending[i] = c;
  }
  return std::u16string_view(ending, 5) == u".x3dz";
}

// The base name within `path`, as a view into it.
std::u16string_view baseNameOf(std::u16string_view path, PathStyle style) {
  // The result points into the caller's path, which must outlive it.
  const std::u16string_view file = path.substr(fileStart(path, style));
  // A compressed scene (scene.x3dz) gives scene.inc, as scene.x3d does.
  if (endsInCompressedX3d(file)) return file.substr(0, file.size() - 5);
  // The test keeps size() - 4 from wrapping.
  return file.size() > 4 ? file.substr(0, file.size() - 4) : std::u16string_view();
}

}  // namespace

std::u16string pathPart(const std::u16string& path, PathStyle style) {
  return path.substr(0, fileStart(path, style));
}

std::u16string filePart(const std::u16string& path, PathStyle style) {
  return path.substr(fileStart(path, style));
}

std::u16string baseName(const std::u16string& path, PathStyle style) {
  return std::u16string(baseNameOf(path, style));
}

std::u16string outputPath(const std::u16string& path, PathStyle style) {
  const std::u16string_view folder = std::u16string_view(path).substr(0, fileStart(path, style));
  const std::u16string_view base = baseNameOf(path, style);
  std::u16string output;
  output.reserve(folder.size() + base.size() + 4);
  output.append(folder).append(base).append(u".inc");
  return output;
}

std::u16string previewPath(const std::u16string& path, PathStyle style) {
  const std::u16string include = outputPath(path, style);
  // outputPath ends in the four units of ".inc" even for an empty path, so this cut takes off just
  // that ending.
  return include.substr(0, include.size() - 4) + u"_preview.pov";
}

bool namesPovray37Program(const std::u16string& programPath, PathStyle style) {
  std::u16string name = filePart(programPath, style);
  for (char16_t& c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return name.find(u"povray37") != std::u16string::npos;
}

}  // namespace ostrafel
