// Causes of failure that the system has no error number for, in a category
// of the program's own, so that they reach the message as any other
// std::error_code does.
#ifndef OSTRAFEL_FILES_FILE_ERRORS_H_
#define OSTRAFEL_FILES_FILE_ERRORS_H_

#include <system_error>

namespace ostrafel {

enum class FileError {
  notRegularFile = 1,  // a FIFO, device or socket where a file was expected
  shrank,              // the file got shorter while it was read
  readOnly,            // the file to replace is write-protected
  outOfMemory,         // memory ran out for the data of the file
  changed,             // the file was written while it was read
  empty,               // the file holds no byte at all
};

const std::error_category& fileErrorCategory();

inline std::error_code make_error_code(FileError error) {
  return std::error_code(static_cast<int>(error), fileErrorCategory());
}

}  // namespace ostrafel

template <>
struct std::is_error_code_enum<ostrafel::FileError> : std::true_type {};

#endif  // OSTRAFEL_FILES_FILE_ERRORS_H_
