/*
 * Turns FileError values into messages and supplies the one category object that their error codes
 * refer to.
 */
#include "files/file_errors.h"

#include <string>

namespace ostrafel {
namespace {

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "ostrafel"; }
  std::string message(int value) const override {
    switch (static_cast<FileError>(value)) {
      case FileError::notRegularFile:
        return "not a regular file";
      case FileError::shrank:
        return "it became shorter while it was read";
      case FileError::readOnly:
        return "it is read-only";
      case FileError::outOfMemory:
        return "out of memory";
      case FileError::changed:
        return "it changed while it was read";
      case FileError::empty:
        return "the file is empty";
    }
    return "unknown error " + std::to_string(value);
  }
};

}  // namespace

const std::error_category& fileErrorCategory() {
  // Error codes compare equal only when their categories are the same object, so this single
  // static instance must serve every caller; it is built on the first call.
  static const FileErrorCategory category;
  return category;
}

}  // namespace ostrafel
