// A file system in memory whose files come in reads of changing sizes, so
// that the ends of the reader's blocks fall at every kind of place in a few
// hundred reads rather than in one read per byte.
#ifndef OSTRAFEL_FUZZ_VARYING_READS_H_
#define OSTRAFEL_FUZZ_VARYING_READS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "testing/doubles/memory_file_system.h"

namespace ostrafel {

class VaryingReadFileSystem : public MemoryFileSystem {
 public:
  // The sizes of the reads, in turn from the one at `firstSize` and round
  // again (each read brings at most that many bytes, and no more than the
  // base's readChunk).
  static constexpr std::size_t kSizes[] = {1, 2, 3, 1, 5, 7, 64, 1, 13, 4095, 2, 4097, 100, 3};
  std::size_t firstSize = 0;
  bool varying = true;  // otherwise the reads are the base's

  std::unique_ptr<InputFile> openForReading(const std::u16string& path, std::error_code& error) override {
    std::unique_ptr<InputFile> file = MemoryFileSystem::openForReading(path, error);
    if (!file || !varying) return file;
    return std::make_unique<VaryingReads>(std::move(file), firstSize);
  }

 private:
  class VaryingReads : public InputFile {
   public:
    VaryingReads(std::unique_ptr<InputFile> file, std::size_t next)
        : file_(std::move(file)), first_(next), next_(next) {}
    std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
      const std::size_t limit = kSizes[next_++ % std::size(kSizes)];
      return file_->read(buffer, size < limit ? size : limit, error);
    }
    std::optional<std::uint64_t> sizeHint() const override { return file_->sizeHint(); }
    bool readsAtOffsets() const override { return file_->readsAtOffsets(); }
    std::error_code rewind() override { return file_->rewind(); }
    // Reads at offsets come from several threads: their sizes follow from
    // the offset.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                       std::error_code& error) const override {
      const std::size_t limit = kSizes[(offset + first_) % std::size(kSizes)];
      return file_->readAt(offset, buffer, size < limit ? size : limit, error);
    }

   private:
    std::unique_ptr<InputFile> file_;
    const std::size_t first_;
    std::size_t next_;
  };
};

}  // namespace ostrafel

#endif  // OSTRAFEL_FUZZ_VARYING_READS_H_
