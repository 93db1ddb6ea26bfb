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

// Takes the bytes of a line too long to gather, piece by piece in their
// order (see TextLineReader::readLineWith).
class LinePieces {
 public:
  virtual void linePiece(std::string_view bytes) = 0;

 protected:
  ~LinePieces() = default;
};

// Sees every byte that a TextLineReader takes from its input, block by
// block in their order (see TextLineReader::watchBlocks).
class BlockWatcher {
 public:
  virtual void blockRead(std::string_view bytes) = 0;

 protected:
  ~BlockWatcher() = default;
};

// The longest part of a line that readLineWith gathers when it is given
// LinePieces, unless the reader is told otherwise: a longer line goes to
// them piece by piece instead.
inline constexpr std::size_t kLongestGatheredLine = kReadBlockSize;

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
  // The bytes of the line that readUndecodedLine or readLineWith read last,
  // where they lie in the read block when they lie in one; valid until the
  // next read, atEnd included (it may fetch the next block).
  std::string_view undecodedLine() const { return lineView_; }

  // Passes over the next line without keeping any of it.
  void skipLine();

  // Passes over every line that does not hold `pattern` and stops after the
  // first line that does: undecodedLine then gives that whole line, where it
  // lies in the read block when it lies in one, and true. Lines passed over
  // are searched and their line ends counted where they lie; only the part
  // of a line that the block end cuts is kept, until its end shows whether it
  // holds `pattern`. False, with an empty line, when no such line is left.
  // `pattern` is ASCII without line-end bytes; the answer is what lineHolds
  // would give line by line where ansiKeepsAscii holds.
  bool readLineWith(std::string_view pattern);

  // The same search, gathering no line longer than kLongestGatheredLine: a
  // line cut by a block end whose gathered bytes would grow past that is
  // handed to `longLines` piece by piece instead, from its first byte to its
  // end, whether or not it holds `pattern`, and is then passed over. The
  // answer tells which way the line came.
  enum class FoundLine { none, gathered, handedToLongLines };
  FoundLine readLineWith(std::string_view pattern, LinePieces& longLines);
  // Sets how many bytes of a line readLineWith gathers at most (instead of
  // kLongestGatheredLine), so that tests can send short lines the long way.
  void setLongestGatheredLine(std::size_t bytes) { longestGathered_ = bytes; }

  // From now on `watcher` sees the bytes that the reader takes from its
  // input, from the first one not yet handed out as part of a line: what
  // the block in hand holds of them at once, every later block as it comes.
  void watchBlocks(BlockWatcher* watcher);
  // Where the line that readUndecodedLine or readLineWith read last begins,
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
  // Reading at offsets, for a caller that reads the input on several
  // threads at once. readsAtOffsets: whether it can, which is before the
  // reader's first read.
  bool readsAtOffsets() const;
  // Copies `size` bytes of the input from `offset` on into `out`, fewer only
  // at its end or at a read error, which sets `error`. Changes nothing in
  // the reader: several threads may call it at once.
  std::size_t readAt(std::uint64_t offset, char* out, std::size_t size, std::error_code& error) const;
  // Ends the input here, its rest read at offsets; `error` is the failure of
  // those reads, if any, as error() then gives it.
  void endInput(std::error_code error);
  // A reader of the same input from `offset` on, by reads at offsets; it
  // reads while `source` lives.
  static TextLineReader restFrom(const TextLineReader& source, std::uint64_t offset);
  // How many bytes past `out` bytes read from `offset` should land to be
  // copied fastest.
  static std::size_t readAlignmentGapAt(std::uint64_t offset, const char* out);

 private:
  explicit TextLineReader(std::unique_ptr<InputFile> file);
  TextLineReader(std::unique_ptr<InputFile> file, std::size_t blockSize);
  explicit TextLineReader(std::error_code openError) : error_(openError) {}
  bool refill();
  void endLineAt(std::size_t end);
  // The search of readLineWith, in two steps: findInBlocks searches whole
  // blocks, and where the line with a match, or one without a match so far,
  // runs on past the block end, followCutLine gathers it (or hands it to
  // longLines) up to its end.
  FoundLine searchLines(std::string_view pattern, LinePieces* longLines);
  // What findInBlocks found: no line with the pattern before the input's
  // end; a whole line with it, in the block; or a line that the block end
  // cuts, kept in line_, with the pattern or without it so far.
  enum class BlockFind { none, whole, cutWithPattern, cutWithout };
  BlockFind findInBlocks(std::string_view pattern);
  // The line around the match at `at` of the block: handed out where it
  // lies when it ends in the block, else kept.
  BlockFind takeLineAround(std::size_t at);
  // In a block with no match: passes over its whole lines and keeps the
  // line that the block end cuts, if there is one (true).
  bool keepLineCutByBlockEnd();
  // Keeps the block's bytes from `from` on, as the start of the line.
  void keepFrom(std::size_t from);
  // Takes the rest of a cut line up to its end, which the input's end may
  // be; `found`: the bytes kept hold the pattern. The answer, or none where
  // the line does not hold it and the search goes on after it.
  std::optional<FoundLine> followCutLine(std::string_view pattern, LinePieces* longLines,
                                        bool found);
  // Appends a piece of a cut line to the bytes kept; `found` becomes true
  // when the line holds the pattern, which may begin in the bytes before.
  void gatherPiece(std::string_view piece, std::string_view pattern, bool& found);
  // At the end of a cut line: how it came, or none where it did not hold
  // the pattern (it is then dropped).
  std::optional<FoundLine> cutLineEnded(bool inPieces, bool found);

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
  std::size_t longestGathered_ = kLongestGatheredLine;
  std::error_code error_;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_TEXT_LINE_READER_H_
