// Reads an 8-bit text file as lines of wide text. A line ends at LF, CR,
// CR LF, a zero byte or the end of the file; the line end is never part of
// the line. A reader that could not be opened yields no line; a read error
// ends the lines as the end of the file would, and `error` tells the two
// apart.
#ifndef OSTRAFEL_TEXTIO_TEXT_LINE_READER_H_
#define OSTRAFEL_TEXTIO_TEXT_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "textio/byte_buffer.h"
#include "files/file_system.h"

namespace ostrafel {

// The size of the write buffer of the text files.
inline constexpr std::size_t kFileBufferSize = 4096;
// The size of the blocks in which the reader takes its file: with reads of
// kFileBufferSize bytes the system calls alone cost more time than a line
// count of the whole file takes. A file that the file system says is
// smaller gets a block of its size, though never less than kFileBufferSize,
// so that a file that grows while it is read still comes in useful reads.
inline constexpr std::size_t kReadBlockSize = 16 * kFileBufferSize;

// Sees every byte that a TextLineReader takes from its input, block by
// block in their order (see TextLineReader::watchBlocks).
class BlockWatcher {
 public:
  virtual void blockRead(std::string_view bytes) = 0;

 protected:
  ~BlockWatcher() = default;
};

class TextLineReader {
 public:
  TextLineReader() = default;  // not open
  TextLineReader(TextLineReader&&) noexcept = default;
  TextLineReader& operator=(TextLineReader&&) noexcept = default;

  static TextLineReader openForReading(FileSystem& fileSystem, const std::u16string& path);
  // A reader of the lines of `file`, open already, from where its reads
  // have come; releaseFile gives the file back.
  static TextLineReader reading(std::unique_ptr<InputFile> file);
  // The file, given back to the caller for another reading of it: the
  // reader is then closed, its error kept.
  std::unique_ptr<InputFile> releaseFile();
  // A reader of the lines of `bytes`, which it reads where they lie: they
  // must outlast it.
  static TextLineReader overBytes(std::string_view bytes);

  bool isOpen() const { return file_ != nullptr; }
  // Why the file could not be opened, or why a read failed; empty while
  // every read succeeded.
  const std::error_code& error() const { return error_; }

  // True when no byte is left to read (always, for a reader that is not
  // open). Consumes nothing.
  bool atEnd();

  // The next line, decoded; empty text when no byte is left.
  std::u16string readLine();

  // The next line, left undecoded: a caller that only needs to know whether
  // a line holds some ASCII text tests it with `lineHolds` and decodes it
  // with `decodedLine` only when it needs the text. Under a one-byte code page
  // that maps ASCII to itself, `lineHolds` answers exactly what a search in
  // the decoded text would.
  void readUndecodedLine();
  bool lineHolds(std::string_view ascii) const;
  std::u16string decodedLine() const;
  // The bytes of the line that readUndecodedLine read last (or setLine set),
  // where they lie in the read block when they lie in one; valid until the
  // next read, atEnd included (it may fetch the next block).
  std::string_view undecodedLine() const { return lineView_; }

  // Passes over the next line without keeping any of it.
  void skipLine();

  // From now on `watcher` sees the bytes that the reader takes from its
  // input, from the first one not yet handed out as part of a line: what
  // the block in hand holds of them at once, every later block as it comes.
  void watchBlocks(BlockWatcher* watcher);
  // Where the line that readUndecodedLine read last (or setLine set) begins,
  // counted in bytes from the reader's first byte.
  std::uint64_t lineOffset() const { return lineOffset_; }

  // How many lines the reader has read or passed over so far (a last line
  // without a line end counts once it is read).
  std::int64_t linesRead() const { return linesRead_; }

  // Whether the file was written since it was opened (see
  // InputFile::changeSinceOpening); asked once the reading is done.
  std::error_code changeSinceOpening() const {
    return file_ ? file_->changeSinceOpening() : std::error_code();
  }

  void close();

  // How many bytes the file held when it was opened, where that is known.
  std::optional<std::uint64_t> sizeHint() const {
    return file_ ? file_->sizeHint() : std::nullopt;
  }
  // The file, while the reader has taken nothing from it, for a caller that
  // reads it at offsets instead (InputFile::readAt leaves the reader where
  // it is) and then ends the reader's input with endInput; null once the
  // reader has read, ended or failed, and for a reader not open.
  const InputFile* fileBeforeReading() const;
  // Ends the input here, its rest read elsewhere (at offsets); `error` is the
  // failure of those reads, if any, as error() then gives it.
  void endInput(std::error_code error);

  // The reader's blocks, for a search that passes over lines where they lie
  // instead of reading them one by one (scan/line_search.h).
  // The bytes of the block in hand that no line has taken yet, the next
  // block fetched where none are left; empty at the end of the input. Valid
  // until the next read.
  std::string_view blockRest() {
    return refill() ? std::string_view(block_ + consumed_, filled_ - consumed_) : std::string_view();
  }
  // Where blockRest begins, counted from the reader's first byte.
  std::uint64_t blockRestOffset() const { return blockOffset_ + consumed_; }
  // Takes blockRest up to the line end at `at` in it, that line end included
  // (a CR LF whole, where its LF begins the next block too).
  void passLineEndAt(std::size_t at) { endLineAt(consumed_ + at); }
  // Takes all of blockRest.
  void passBlockRest() { consumed_ = filled_; }
  // Counts `lines` more lines as read or passed over (linesRead).
  void countLines(std::int64_t lines) { linesRead_ += lines; }
  // Makes `bytes`, which begin `offset` bytes after the reader's first byte,
  // the line read last (undecodedLine, lineOffset, decodedLine); the caller
  // keeps them valid until the next read.
  void setLine(std::string_view bytes, std::uint64_t offset) {
    lineView_ = bytes;
    lineOffset_ = offset;
  }
  // Where the first line end (LF, CR or zero byte) in `bytes` lies, or
  // bytes.size().
  static std::size_t lineEndIn(std::string_view bytes);

 private:
  explicit TextLineReader(std::unique_ptr<InputFile> file);
  TextLineReader(std::unique_ptr<InputFile> file, std::size_t blockSize);
  explicit TextLineReader(std::error_code openError) : error_(openError) {}
  bool refill();
  void endLineAt(std::size_t end);
  std::unique_ptr<InputFile> file_;
  std::size_t blockSize_ = 0;  // of buffer_
  std::unique_ptr<char[]> buffer_;
  const char* block_ = nullptr;  // the bytes of the block: buffer_ or bytes in memory
  std::size_t filled_ = 0;    // bytes the last block brought
  std::size_t consumed_ = 0;  // of those, bytes handed out
  std::uint64_t fileBytes_ = 0;  // read from the file so far
  bool ended_ = false;  // by endInput
  // The last line ended in a CR that was the last byte of its block: an LF
  // at the start of the next block belongs to that line end.
  bool lineFeedMayFollow_ = false;
  // Bytes of the last line read, where it was copied; in a buffer of our own
  // so that a line too long for the memory left is std::bad_alloc in every
  // build (AddressSanitizer's operator new aborts instead).
  ByteBuffer line_;
  std::string_view lineView_;  // the last line read: in line_ or in the block
  std::int64_t linesRead_ = 0;
  std::uint64_t blockOffset_ = 0;  // where block_ begins in the input
  std::uint64_t lineOffset_ = 0;
  BlockWatcher* watcher_ = nullptr;
  std::error_code error_;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_TEXT_LINE_READER_H_
