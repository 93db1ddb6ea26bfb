#include "scan/reads_at_offsets.h"

#include <algorithm>
#include <memory>

namespace ostrafel {
namespace {

// The most that readAllAt asks the file for at once: the system copies the
// bytes of larger reads out of its cache more slowly (on Linux, 195 MB in
// reads of 512 KiB took 0.055 s, in reads of 128 KiB 0.037 s).
constexpr std::size_t kLargestRead = 128 * 1024;

// The rest of a file, from an offset on, read at offsets.
class RestAtOffsets final : public InputFile {
 public:
  RestAtOffsets(const InputFile& file, std::uint64_t offset) : file_(file), offset_(offset) {}
  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    const std::size_t came = readAllAt(file_, offset_, buffer, size, error);
    offset_ += came;
    return came;
  }

 private:
  const InputFile& file_;
  std::uint64_t offset_;
};

}  // namespace

const InputFile* fileAtOffsets(const TextLineReader& reader) {
  const InputFile* file = reader.fileBeforeReading();
  return file != nullptr && file->readsAtOffsets() ? file : nullptr;
}

std::size_t readAllAt(const InputFile& file, std::uint64_t offset, char* out, std::size_t size,
                      std::error_code& error) {
  std::size_t given = 0;
  while (given < size && !error) {
    const std::size_t came =
        file.readAt(offset + given, out + given, std::min(size - given, kLargestRead), error);
    if (came == 0) break;
    given += came;
  }
  return given;
}

TextLineReader readerFrom(const InputFile& file, std::uint64_t offset) {
  return TextLineReader::reading(std::make_unique<RestAtOffsets>(file, offset));
}

}  // namespace ostrafel
