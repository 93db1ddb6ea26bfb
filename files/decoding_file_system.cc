#include "files/decoding_file_system.h"

#include <algorithm>
#include <cstring>
#include <memory>

#ifdef OSTRAFEL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace ostrafel {
namespace {

class GzipCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "gzip"; }
  std::string message(int value) const override {
    switch (static_cast<GzipError>(value)) {
      case GzipError::corrupt:
        return "the compressed data is damaged";
      case GzipError::truncated:
        return "the compressed data ends early";
      case GzipError::noMemory:
        return "not enough memory to decompress";
      case GzipError::notSupported:
        return "compressed files cannot be read by this build";
    }
    return "unknown gzip error";
  }
};

constexpr std::size_t kBlock = 64 * 1024;

// Reads the inner file, decompressing it when it begins with the gzip magic
// bytes, and keeps the first bytes of what it hands out.
class DecodingInputFile final : public InputFile {
 public:
  DecodingInputFile(std::unique_ptr<InputFile> inner, std::shared_ptr<std::string> leading,
                    std::shared_ptr<bool> compressed)
      : inner_(std::move(inner)), leading_(std::move(leading)), compressed_(std::move(compressed)) {
    leading_->clear();
    *compressed_ = false;
  }
  ~DecodingInputFile() override {
#ifdef OSTRAFEL_HAVE_ZLIB
    if (zlibStarted_) inflateEnd(&stream_);
#endif
  }

  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    if (failed_) {
      error = failure_;
      return 0;
    }
    std::size_t n = 0;
    if (!started_) {
      n = start(buffer, size, error);
    } else {
      n = gzip_ ? inflateSome(buffer, size, error) : passOn(buffer, size, error);
    }
    keepLeading(buffer, n);
    return n;
  }

  std::optional<std::uint64_t> sizeHint() const override { return inner_->sizeHint(); }
  // A plain file's text lies at its offsets, once its first bytes have told
  // it is plain: asked before the first read, they are read at offsets.
  bool readsAtOffsets() const override {
    if (!started_ && !firstBytesAsked_) startAtOffsets();
    return started_ && !gzip_ && !failed_ && pendingStart_ >= pendingEnd_ && inner_->readsAtOffsets();
  }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                     std::error_code& error) const override {
    return inner_->readAt(offset, buffer, size, error);
  }
  std::error_code changeSinceOpening() const override { return inner_->changeSinceOpening(); }

  // The inner file is read again from its first byte: at offsets where it
  // reads so (a plain file's reads at offsets leave its position alone),
  // else by its own rewind; the text, and its first bytes, come anew.
  std::error_code rewind() override {
    if (inner_->readsAtOffsets()) {
      innerAtOffsets_ = true;
      innerOffset_ = 0;
    } else if (const std::error_code error = inner_->rewind()) {
      return error;
    }
#ifdef OSTRAFEL_HAVE_ZLIB
    if (zlibStarted_) inflateEnd(&stream_);
    zlibStarted_ = false;
    memberOpen_ = true;
#endif
    pendingStart_ = pendingEnd_ = 0;
    handedOut_ = 0;
    started_ = firstBytesAsked_ = innerEnded_ = gzip_ = failed_ = false;
    failure_ = std::error_code();
    leading_->clear();
    *compressed_ = false;
    return std::error_code();
  }

 private:
  // The next bytes of the inner file, from where its reading has come.
  std::size_t readInner(char* buffer, std::size_t size, std::error_code& error) {
    if (!innerAtOffsets_) return inner_->read(buffer, size, error);
    const std::size_t n = inner_->readAt(innerOffset_, buffer, size, error);
    innerOffset_ += n;
    return n;
  }

  // Reads until the first two bytes are there (or the file ends), decides,
  // and hands out the first bytes. They are read into the caller's buffer,
  // so that a plain file passes with no block of our own and no copy; only a
  // compressed file, or a buffer too small for the two magic bytes, takes a
  // block for the bytes read ahead.
  std::size_t start(char* buffer, std::size_t size, std::error_code& error) {
    started_ = true;
    const bool intoBuffer = size >= 2;
    if (!intoBuffer) allocatePending(kBlock);
    char* const into = intoBuffer ? buffer : pending_.get();
    const std::size_t room = intoBuffer ? size : pendingSize_;
    std::size_t got = 0;
    while (got < 2) {
      std::error_code readError;
      const std::size_t n = readInner(into + got, room - got, readError);
      if (readError) {
        fail(readError, error);
        return 0;
      }
      if (n == 0) {
        innerEnded_ = true;
        break;
      }
      got += n;
    }
    gzip_ = got >= 2 && static_cast<unsigned char>(into[0]) == 0x1F &&
            static_cast<unsigned char>(into[1]) == 0x8B;
    *compressed_ = gzip_;
    if (!gzip_) {
      if (intoBuffer) return got;
      pendingEnd_ = got;
      return passOn(buffer, size, error);
    }
    if (intoBuffer) {
      allocatePending(std::max(kBlock, got));
      std::memcpy(pending_.get(), buffer, got);
    }
    pendingEnd_ = got;
#ifdef OSTRAFEL_HAVE_ZLIB
    std::memset(&stream_, 0, sizeof stream_);
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) {
      fail(GzipError::noMemory, error);
      return 0;
    }
    zlibStarted_ = true;
    return inflateSome(buffer, size, error);
#else
    fail(GzipError::notSupported, error);
    return 0;
#endif
  }

  // Where the inner file reads at offsets, its first bytes, read so, tell
  // whether it is plain: a plain file then reads at offsets from its first
  // byte on, before any read. A compressed one, and one whose first bytes
  // cannot be read, start at their first read as any other.
  void startAtOffsets() const {
    firstBytesAsked_ = true;
    if (!inner_->readsAtOffsets()) return;
    char first[kLeadingBytes];
    std::size_t got = 0;
    while (got < sizeof first) {
      std::error_code error;
      const std::size_t n = inner_->readAt(got, first + got, sizeof first - got, error);
      if (error) return;
      if (n == 0) break;
      got += n;
    }
    if (got >= 2 && static_cast<unsigned char>(first[0]) == 0x1F &&
        static_cast<unsigned char>(first[1]) == 0x8B) {
      return;
    }
    started_ = true;
    leading_->assign(first, got);
  }

  // Keeps what the `n` bytes handed out at `buffer` add to the first ones.
  void keepLeading(const char* buffer, std::size_t n) {
    const std::size_t kept = leading_->size();
    if (kept < kLeadingBytes && handedOut_ + n > kept) {
      const std::size_t end = std::min<std::uint64_t>(handedOut_ + n, kLeadingBytes);
      leading_->append(buffer + (kept - handedOut_), end - kept);
    }
    handedOut_ += n;
  }

  void allocatePending(std::size_t size) {
    pending_.reset(new char[size]);
    pendingSize_ = size;
  }

  bool fail(std::error_code cause, std::error_code& error) {
    failed_ = true;
    failure_ = cause;
    error = cause;
    return false;
  }

  std::size_t passOn(char* buffer, std::size_t size, std::error_code& error) {
    if (pendingStart_ < pendingEnd_) {
      const std::size_t n = std::min(size, pendingEnd_ - pendingStart_);
      std::memcpy(buffer, pending_.get() + pendingStart_, n);
      pendingStart_ += n;
      return n;
    }
    if (innerEnded_) return 0;
    return readInner(buffer, size, error);
  }

#ifdef OSTRAFEL_HAVE_ZLIB
  std::size_t inflateSome(char* buffer, std::size_t size, std::error_code& error) {
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    while (stream_.avail_out > 0) {
      if (pendingStart_ == pendingEnd_) {
        if (innerEnded_) {
          if (!memberOpen_) break;  // every member ended: the end of the text
          fail(GzipError::truncated, error);
          return 0;
        }
        std::error_code readError;
        const std::size_t n = readInner(pending_.get(), pendingSize_, readError);
        if (readError) {
          fail(readError, error);
          return 0;
        }
        pendingStart_ = 0;
        pendingEnd_ = n;
        if (n == 0) {
          innerEnded_ = true;
          continue;
        }
      }
      if (!memberOpen_) {
        // Another member follows the last one (gzip files may be joined).
        if (inflateReset(&stream_) != Z_OK) {
          fail(GzipError::corrupt, error);
          return 0;
        }
        memberOpen_ = true;
      }
      stream_.next_in = reinterpret_cast<Bytef*>(pending_.get() + pendingStart_);
      stream_.avail_in = static_cast<uInt>(pendingEnd_ - pendingStart_);
      const int result = inflate(&stream_, Z_NO_FLUSH);
      pendingStart_ = pendingEnd_ - stream_.avail_in;
      if (result == Z_STREAM_END) {
        memberOpen_ = false;
      } else if (result == Z_MEM_ERROR) {
        fail(GzipError::noMemory, error);
        return 0;
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        fail(GzipError::corrupt, error);
        return 0;
      }
    }
    return size - stream_.avail_out;
  }
#else
  std::size_t inflateSome(char*, std::size_t, std::error_code& error) {
    fail(GzipError::notSupported, error);
    return 0;
  }
#endif

  std::unique_ptr<InputFile> inner_;
  std::shared_ptr<std::string> leading_;
  std::shared_ptr<bool> compressed_;
  std::unique_ptr<char[]> pending_;  // bytes read ahead, or compressed bytes
  std::size_t pendingSize_ = 0;
  std::size_t pendingStart_ = 0;
  std::size_t pendingEnd_ = 0;
  std::uint64_t handedOut_ = 0;  // bytes of text read so far
  // Whether the first bytes told the file plain or compressed: readsAtOffsets,
  // asked before the first read, may tell a plain one (startAtOffsets).
  mutable bool started_ = false;
  mutable bool firstBytesAsked_ = false;
  bool innerEnded_ = false;
  bool gzip_ = false;
  bool failed_ = false;
  std::error_code failure_;
  // After a rewind, the inner file is read at offsets, from innerOffset_.
  bool innerAtOffsets_ = false;
  std::uint64_t innerOffset_ = 0;
#ifdef OSTRAFEL_HAVE_ZLIB
  z_stream stream_;
  bool zlibStarted_ = false;
  bool memberOpen_ = true;
#endif
};

}  // namespace

const std::error_category& gzipCategory() {
  static const GzipCategory category;
  return category;
}

std::error_code make_error_code(GzipError error) {
  return std::error_code(static_cast<int>(error), gzipCategory());
}

std::unique_ptr<InputFile> DecodingFileSystem::openForReading(const std::u16string& path,
                                                              std::error_code& error) {
  std::unique_ptr<InputFile> file = inner_.openForReading(path, error);
  if (!file) return nullptr;
  return std::make_unique<DecodingInputFile>(std::move(file), leading_, compressed_);
}

}  // namespace ostrafel
