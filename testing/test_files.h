// The project's own files, for the tests that read them: the source folder
// that the test run names, and a file's bytes.
#ifndef OSTRAFEL_TESTING_TEST_FILES_H_
#define OSTRAFEL_TESTING_TEST_FILES_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ostrafel {

// $OSTRAFEL_SOURCE_DIR, which CTest sets, or the current folder.
inline std::filesystem::path sourceDir() {
  const char* dir = std::getenv("OSTRAFEL_SOURCE_DIR");
  return dir != nullptr ? dir : ".";
}

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_TEST_FILES_H_
