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

}  // namespace

std::u16string pathPart(const std::u16string& path, PathStyle style) {
  return path.substr(0, fileStart(path, style));
}

std::u16string filePart(const std::u16string& path, PathStyle style) {
  return path.substr(fileStart(path, style));
}

std::u16string baseName(const std::u16string& path, PathStyle style) {
  const std::u16string file = filePart(path, style);
  return file.size() > 4 ? file.substr(0, file.size() - 4) : std::u16string();
}

std::u16string outputPath(const std::u16string& path, PathStyle style) {
  return pathPart(path, style) + baseName(path, style) + u".inc";
}

}  // namespace ostrafel
