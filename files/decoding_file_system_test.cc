/*
 * Checks DecodingFileSystem over an in-memory file system whose settings vary how much an inner
 * read gives, whether it reads at offsets and where it fails. The usual course is to store bytes,
 * open them through the decoder, read to the end and compare the text, the error, compressed() and
 * leadingBytes(). Compressed input is made with zlib itself, so the cases that need it are built
 * only with zlib.
 */
#include "files/decoding_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/doubles/memory_file_system.h"

#ifdef OSTRAFEL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace ostrafel {
namespace {

// All the bytes `fs` gives for `path`, reads of at most `chunk` bytes.
std::string readAll(FileSystem& fs, const std::u16string& path, std::error_code& error,
                    std::size_t chunk = 4096) {
  std::unique_ptr<InputFile> file = fs.openForReading(path, error);
  if (!file) return "(not open)";
  std::string bytes;
  std::string block(chunk, '\0');
  for (;;) {
    // A read gives 0 both at the end and on failure, so callers tell them apart by `error`. Text
    // handed out before a failure is still returned.
    const std::size_t n = file->read(block.data(), block.size(), error);
    if (n == 0) break;
    bytes.append(block.data(), n);
  }
  return bytes;
}

TEST(DecodingFileSystem, PlainFilesPassUnchanged) {
  MemoryFileSystem memory;
  memory.readChunk = 1;
  // The magic bytes stand at offset 15, where they are plain text, and the 70000 bytes after them
  // exceed the decoder's block of 65536.
  const std::string text = "<X3D>\r\n<Scene/>\x1F\x8B\n" + std::string(70000, 'x');
  memory.files[u"/m/a.x3d"] = text;
  // Half of the magic: the inner file ends after one byte, which makes it plain, and that byte
  // must still be handed out.
  memory.files[u"/m/one"] = "\x1F";
  memory.files[u"/m/empty"] = "";
  DecodingFileSystem fs(memory);
  for (const std::u16string path : {u"/m/a.x3d", u"/m/one", u"/m/empty"}) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    std::error_code error;
    EXPECT_EQ(readAll(fs, path, error, path == u"/m/a.x3d" ? 3 : 4096), memory.files[path]);
    EXPECT_FALSE(error);
    EXPECT_FALSE(fs.compressed());
    EXPECT_EQ(fs.leadingBytes(), memory.files[path].substr(0, kLeadingBytes));
  }
  std::error_code error;
  EXPECT_EQ(fs.openForReading(u"/m/missing", error), nullptr);
  EXPECT_TRUE(error);
}

#ifdef OSTRAFEL_HAVE_ZLIB
// Makes one gzip member. Adding 16 to the window bits selects the gzip header and trailer;
// deflateBound sizes the output so that a single Z_FINISH call can reach Z_STREAM_END.
std::string gzipped(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, text.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(DecodingFileSystem, GzipReadsAsItsContents) {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "<Transform DEF=\"pointData_" + std::to_string(i) + "\"\n";
  const std::string packed = gzipped(text);
  // With text over four times its input, reads end with the caller's buffer full and compressed
  // bytes still pending, which the next read must take up.
  ASSERT_LT(packed.size(), text.size() / 4);
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t readChunk;
    std::string expected;
    std::error_code error;
  };
  // The damaged case keeps the 10-byte gzip header, so that the file still counts as compressed,
  // and overwrites the 200 bytes after it without changing the length. The truncated cases end
  // with a member still open; the empty one ends with its member closed, the normal end of the
  // text.
  const Case cases[] = {
      {"whole", packed, static_cast<std::size_t>(-1), text, {}},
      {"one byte at a time", packed, 1, text, {}},
      {"two members joined", gzipped("first\n") + gzipped("second\n"), 7, "first\nsecond\n", {}},
      {"empty contents", gzipped(""), static_cast<std::size_t>(-1), "", {}},
      {"cut short", packed.substr(0, packed.size() / 2), 100, "", GzipError::truncated},
      {"only the magic bytes", "\x1F\x8B", 100, "", GzipError::truncated},
      {"damaged", packed.substr(0, 10) + std::string(200, '\xFF') + packed.substr(210), 100, "",
       GzipError::corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    memory.readChunk = c.readChunk;
    memory.files[u"/m/s.x3dz"] = c.bytes;
    DecodingFileSystem fs(memory);
    std::error_code error;
    const std::string read = readAll(fs, u"/m/s.x3dz", error, 1000);
    EXPECT_EQ(error, c.error) << error.message();
    // On failure the text is not compared with `expected`, as readAll may hold what was
    // decompressed before the bad spot.
    if (!c.error) {
      EXPECT_EQ(read, c.expected);
    } else {
      EXPECT_EQ(error.category(), gzipCategory());
    }
    EXPECT_TRUE(fs.compressed());
    EXPECT_EQ(fs.leadingBytes(), read.substr(0, kLeadingBytes));
  }
}

// The first read decides whether the file is compressed, whatever its size:
// smaller than the two magic bytes, or larger than a block.
TEST(DecodingFileSystem, ReadsOfAnySizeFromTheFirst) {
  const std::string text = "<X3D>\n" + std::string(150000, 'p') + "\n";
  const std::string packed = gzipped(text);
  // One byte cannot hold the magic, so the decoder reads ahead into its own block; two is the
  // least it reads straight into the caller's buffer. 70000 exceeds the 65536-byte block, and
  // 200000 the whole text of 6 + 150000 + 1 = 150007 bytes.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{70000},
                                  std::size_t{200000}}) {
    for (const std::size_t readChunk : {std::size_t{1}, static_cast<std::size_t>(-1)}) {
      for (const bool compressed : {false, true}) {
        SCOPED_TRACE(testing::Message() << chunk << "-byte reads of " << readChunk
                                        << "-byte reads, compressed " << compressed);
        MemoryFileSystem memory;
        memory.readChunk = readChunk;
        memory.files[u"/m/s.x3d"] = compressed ? packed : text;
        DecodingFileSystem fs(memory);
        std::error_code error;
        EXPECT_EQ(readAll(fs, u"/m/s.x3d", error, chunk), text);
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(fs.compressed(), compressed);
        EXPECT_EQ(fs.leadingBytes(), text.substr(0, kLeadingBytes));
      }
    }
  }
}

// A rewound file reads its text again from the first byte, whatever was
// read of it before: a plain file at offsets where it reads so, else by its
// own rewind; a compressed one decompressed again from its start. The first
// bytes are those of the new reading.
TEST(DecodingFileSystem, ARewoundFileReadsItsTextAgain) {
  const std::string text = "<X3D>\n" + std::string(150000, 'p') + "\n";
  for (const bool compressed : {false, true}) {
    for (const bool atOffsets : {true, false}) {
      // The last count asks for one byte past the text, so the loop below runs until a read gives
      // 0 and the rewind comes after the end was seen.
      for (const std::size_t readBefore : {std::size_t{0}, std::size_t{1}, std::size_t{70000},
                                           text.size() + 1}) {
        SCOPED_TRACE(testing::Message() << "compressed " << compressed << ", at offsets " << atOffsets
                                        << ", " << readBefore << " bytes read before");
        MemoryFileSystem memory;
        memory.files[u"/m/s.x3d"] = compressed ? gzipped(text) : text;
        memory.readsAtOffsets = atOffsets;
        DecodingFileSystem fs(memory);
        std::error_code error;
        std::unique_ptr<InputFile> file = fs.openForReading(u"/m/s.x3d", error);
        ASSERT_NE(file, nullptr);
        std::string block(4096, '\0');
        for (std::size_t got = 0; got < readBefore;) {
          const std::size_t n = file->read(block.data(), std::min(block.size(), readBefore - got), error);
          if (n == 0) break;
          got += n;
        }
        ASSERT_FALSE(file->rewind());
        // An inner file that reads at offsets is started over by offset alone, without a call to
        // its own rewind.
        EXPECT_EQ(memory.rewinds, atOffsets ? 0 : 1);
        EXPECT_EQ(fs.leadingBytes(), "");
        std::string again;
        while (const std::size_t n = file->read(block.data(), block.size(), error)) again.append(block.data(), n);
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(again, text);
        EXPECT_EQ(fs.compressed(), compressed);
        EXPECT_EQ(fs.leadingBytes(), text.substr(0, kLeadingBytes));
      }
    }
  }
}

TEST(DecodingFileSystem, AFileTellsTheSizeItHolds) {
  MemoryFileSystem memory;
  memory.files[u"/m/s.x3dz"] = gzipped("text\n");
  DecodingFileSystem fs(memory);
  std::error_code error;
  std::unique_ptr<InputFile> file = fs.openForReading(u"/m/s.x3dz", error);
  ASSERT_NE(file, nullptr);
  // The hint is the stored size, not the text's length: the text here is 5 bytes, while a gzip
  // header and trailer alone take 18.
  EXPECT_EQ(file->sizeHint(), std::optional<std::uint64_t>(memory.files[u"/m/s.x3dz"].size()));
}

TEST(DecodingFileSystem, AReadErrorUnderneathIsPassedOn) {
  MemoryFileSystem memory;
  memory.files[u"/m/s.x3dz"] = gzipped(std::string(100000, 'a') + "\n");
  // The inner file fails after 20 bytes, inside the member. Its own error must come through, not
  // GzipError::truncated, which is for a file that simply ends.
  memory.readLimit = 20;
  DecodingFileSystem fs(memory);
  std::error_code error;
  readAll(fs, u"/m/s.x3dz", error);
  EXPECT_EQ(error, std::make_error_code(std::errc::io_error));
}
#else
TEST(DecodingFileSystem, GzipReadsAsItsContents) {
  GTEST_SKIP() << "built without zlib: compressed files are not read";
}
#endif

// A plain file over one that reads at offsets reads at offsets from its
// opening on, its first bytes read so to show it plain; the bytes at the
// offset of those handed out are the ones that read gives next. A
// compressed file, one whose first bytes cannot be read, and one over a
// file that reads at no offset never do.
TEST(DecodingFileSystem, APlainFileReadsAtOffsetsFromItsOpening) {
  std::string text = "<X3D>\n";
  for (int i = 0; text.size() < 5000; ++i) text += "<Shape DEF=\"s" + std::to_string(i) + "\"/>\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t readChunk;
    std::size_t firstRead;
    bool innerReadsAtOffsets;
    long long readLimit;
    std::optional<std::size_t> from;  // bytes handed out when it first reads at offsets
    std::string read;
  };
  // A plain file can answer yes before anything is handed out, hence 0 in `from`, even when it is
  // empty. With a read limit of 0 the look at the first bytes fails without reporting it, the
  // answer is no, and the error shows at the read that follows.
  std::vector<Case> cases = {
      {"plain, a first read of 100", text, static_cast<std::size_t>(-1), 100, true, -1, 0, text},
      {"plain, the file's reads of one byte", text, 1, 100, true, -1, 0, text},
      {"plain, a first read of one byte", text, 1000, 1, true, -1, 0, text},
      {"plain, empty", "", static_cast<std::size_t>(-1), 100, true, -1, 0, ""},
      {"plain, shorter than the first bytes kept", "<X3D/>\n", static_cast<std::size_t>(-1), 100,
       true, -1, 0, "<X3D/>\n"},
      {"plain, a read error at once", text, static_cast<std::size_t>(-1), 100, true, 0, std::nullopt,
       ""},
      {"plain, over a file that reads at no offset", text, static_cast<std::size_t>(-1), 100, false,
       -1, std::nullopt, text},
  };
#ifdef OSTRAFEL_HAVE_ZLIB
  // The look at the first bytes finds the magic and leaves the decoder unstarted. Since it was
  // made at offsets, the first read still begins at byte 0 and the whole text comes out.
  cases.push_back({"compressed", gzipped(text), static_cast<std::size_t>(-1), 100, true, -1,
                   std::nullopt, text});
  cases.push_back({"compressed, reads of one byte", gzipped(text), 1, 1, true, -1, std::nullopt,
                   text});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    memory.readChunk = c.readChunk;
    memory.readsAtOffsets = c.innerReadsAtOffsets;
    memory.readLimit = c.readLimit;
    memory.files[u"/m/s.x3d"] = c.bytes;
    DecodingFileSystem fs(memory);
    std::error_code error;
    std::unique_ptr<InputFile> file = fs.openForReading(u"/m/s.x3d", error);
    ASSERT_NE(file, nullptr);
    std::optional<std::size_t> from;
    std::string read;
    std::string block(c.firstRead, '\0');
    // `ended` is tested only after readsAtOffsets has been asked, so the question is put before
    // each read and once more after the read that gave 0.
    for (bool ended = false;;) {
      if (file->readsAtOffsets()) {
        if (!from) from = read.size();
        // The next bytes, in as many reads as the file needs.
        std::string at;
        std::error_code atError;
        char piece[100];
        while (at.size() < sizeof piece) {
          const std::size_t n =
              file->readAt(read.size() + at.size(), piece, sizeof piece - at.size(), atError);
          if (n == 0) break;
          at.append(piece, n);
        }
        EXPECT_FALSE(atError) << atError.message();
        EXPECT_EQ(at, c.bytes.substr(read.size(), sizeof piece)) << "at " << read.size();
      } else {
        EXPECT_FALSE(from) << "no longer reads at offsets after " << read.size() << " bytes";
      }
      if (ended) break;
      const std::size_t n = file->read(block.data(), block.size(), error);
      read.append(block.data(), n);
      ended = n == 0;
      block.resize(100);
    }
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(read, c.read);
    // The first bytes once, whether read at offsets or in turn.
    EXPECT_EQ(fs.leadingBytes(), c.read.substr(0, kLeadingBytes));
    EXPECT_EQ(static_cast<bool>(error), c.readLimit >= 0) << error.message();
  }
}

}  // namespace
}  // namespace ostrafel
