#include "run/file_names.h"

namespace ostrafel {
namespace {

// Index just past the last separator, or 0.
std::size_t fileStart(const std::u16string& path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1], style)) return i;
  }
  return 0;
}

// True for a file name that ends in ".x3dz", in either case of letters.
bool endsInCompressedX3d(const std::u16string& file) {
  if (file.size() < 5) return false;
  std::u16string ending = file.substr(file.size() - 5);
  for (char16_t& c : ending) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ending == u".x3dz";
}

}  // namespace

std::u16string pathPart(const std::u16string& path, PathStyle style) {
  return path.substr(0, fileStart(path, style));
}

std::u16string filePart(const std::u16string& path, PathStyle style) {
  return path.substr(fileStart(path, style));
}

std::u16string baseName(const std::u16string& path, PathStyle style) {
  const std::u16string file = filePart(path, style);
  // A compressed scene (scene.x3dz) gives scene.inc, as scene.x3d does.
  if (endsInCompressedX3d(file)) return file.substr(0, file.size() - 5);
  return file.size() > 4 ? file.substr(0, file.size() - 4) : std::u16string();
}

std::u16string outputPath(const std::u16string& path, PathStyle style) {
  return pathPart(path, style) + baseName(path, style) + u".inc";
}

}  // namespace ostrafel
