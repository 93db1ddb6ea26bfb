// Reading what a file holds, whether it is stored as it is or compressed
// with gzip (as Blender's X3D exporter writes with "Compress"): the files are
// told apart by their first bytes, not by their names.
#ifndef OSTRAFEL_FILES_DECODING_FILE_SYSTEM_H_
#define OSTRAFEL_FILES_DECODING_FILE_SYSTEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "files/file_system.h"

namespace ostrafel {

// The causes of a failed read of compressed data.
enum class GzipError {
  corrupt = 1,   // the compressed data is damaged
  truncated,     // the compressed data ends early
  noMemory,      // no memory for the decompression
  notSupported,  // this build reads no compressed files
};
const std::error_category& gzipCategory();
std::error_code make_error_code(GzipError error);

// How many of the first bytes of a file's text are kept.
inline constexpr std::size_t kLeadingBytes = 64;

// Passes every call to `inner`; a file opened for reading that begins with
// the gzip magic bytes (1F 8B) reads as its decompressed contents. Keeps the
// first bytes of the text read from the last file opened.
class DecodingFileSystem final : public FileSystem {
 public:
  explicit DecodingFileSystem(FileSystem& inner) : inner_(inner) {}

  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override;
  std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                std::error_code& error) override {
    return inner_.createReplacement(path, error);
  }
  bool isSameFile(const std::u16string& a, const std::u16string& b,
                  std::error_code& error) override {
    return inner_.isSameFile(a, b, error);
  }
  PathStyle pathStyle() const override { return inner_.pathStyle(); }

  // Up to kLeadingBytes of the text read so far from the last file opened
  // (after decompression), and whether that file was compressed.
  const std::string& leadingBytes() const { return *leading_; }
  bool compressed() const { return *compressed_; }

 private:
  FileSystem& inner_;
  std::shared_ptr<std::string> leading_ = std::make_shared<std::string>();
  std::shared_ptr<bool> compressed_ = std::make_shared<bool>(false);
};

}  // namespace ostrafel

namespace std {
template <>
struct is_error_code_enum<ostrafel::GzipError> : true_type {};
}  // namespace std

#endif  // OSTRAFEL_FILES_DECODING_FILE_SYSTEM_H_
