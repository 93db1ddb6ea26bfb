// Which characters separate the folders of a path: on POSIX only "/", so
// that a backslash is part of a name; on Windows both "\" and "/". The
// rules take the style as an argument, so that both are tested everywhere.
#ifndef OSTRAFEL_FILES_PATH_STYLE_H_
#define OSTRAFEL_FILES_PATH_STYLE_H_

namespace ostrafel {

enum class PathStyle { posix, windows };

inline bool isSeparator(char16_t c, PathStyle style) {
  return c == u'/' || (style == PathStyle::windows && c == u'\\');
}

}  // namespace ostrafel

#endif  // OSTRAFEL_FILES_PATH_STYLE_H_
