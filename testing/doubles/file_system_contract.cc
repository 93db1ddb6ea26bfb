#include "testing/doubles/file_system_contract.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "files/file_errors.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

// The cause as GoogleTest can print it.
std::string said(const std::error_code& error) { return error.message(); }

// Reads the whole file in pieces of `piece` bytes; the error, if any.
std::string readAll(InputFile& file, std::size_t piece, std::error_code& error) {
  std::string bytes;
  std::string buffer(piece, '\0');
  for (;;) {
    // A count of 0 ends the loop for the end of the file and for a failure alike, so callers must
    // look at `error` as well as the bytes.
    const std::size_t n = file.read(buffer.data(), buffer.size(), error);
    if (n == 0) return bytes;
    // Only the first `n` characters are from this read; the rest of the buffer may still hold an
    // earlier piece.
    bytes.append(buffer, 0, n);
  }
}

// Up to `size` bytes from `offset` on, by reads at offsets of at most
// `piece` bytes, until the end or an error (in `error`).
std::string readAllAt(const InputFile& file, std::uint64_t offset, std::size_t size,
                      std::size_t piece, std::error_code& error) {
  std::string bytes;
  std::string buffer(piece, '\0');
  while (bytes.size() < size) {
    // The offset advances by what has arrived, so a short read is simply continued. For 20 bytes
    // from 65526 in pieces of 7, full reads ask for 7 at 65526, 7 at 65533 and 6 at 65540.
    const std::size_t n = file.readAt(offset + bytes.size(), buffer.data(),
                                      std::min(piece, size - bytes.size()), error);
    if (n == 0) break;
    bytes.append(buffer, 0, n);
  }
  return bytes;
}

// Bytes that differ from those at most other offsets, so that a read from
// the wrong place shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  // Since 131 is odd, each run of 256 bytes holds every value once, and i / 256 shifts each run by
  // one against the run before: byte 0 is 0, byte 1 is 131, byte 256 is 1. The pattern repeats
  // only after 65536 bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 256);
  return bytes;
}

// Whether `file` reads at offsets; a failure where that is not what its
// file system is expected to do.
bool readsAtOffsetsAsExpected(const InputFile& file, const FileSystemUnderTest& system) {
  // EXPECT records a mismatch and goes on, so a test that then skips still counts as failed. The
  // file's own answer is returned, not the expected one, because the caller is about to use this
  // file.
  EXPECT_EQ(file.readsAtOffsets(), system.readsAtOffsets);
  return file.readsAtOffsets();
}

// Starts a replacement that is expected to succeed, with a file returned and no error set beside
// it. A failure is only recorded here and the result may be null, so callers must still ASSERT
// before they use it.
std::unique_ptr<OutputFile> startReplacement(FileSystem& fs, const std::u16string& path) {
  std::error_code error;
  auto file = fs.createReplacement(path, error);
  EXPECT_NE(file, nullptr) << said(error);
  EXPECT_FALSE(error);
  return file;
}

TEST_P(FileSystemContractTest, ReadsTheBytesThatAreThere) {
  const std::string bytes = "line 1\r\nline 2\nno end" + std::string(5000, 'x');
  harness->put("scene.x3d", bytes);
  // The file has 5021 bytes. Pieces of 1 part the CR from its LF, 4096 needs more than one read,
  // and 100000 asks for more than there is. The mixed line ends would show any translation.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096},
                                  std::size_t{100000}}) {
    SCOPED_TRACE(piece);
    std::error_code error;
    auto file = fs().openForReading(harness->path("scene.x3d"), error);
    ASSERT_NE(file, nullptr) << said(error);
    EXPECT_EQ(readAll(*file, piece, error), bytes);
    EXPECT_FALSE(error) << said(error);
    char c;
    EXPECT_EQ(file->read(&c, 1, error), 0u);  // the end stays the end
    EXPECT_FALSE(error);
  }
}

TEST_P(FileSystemContractTest, AFileTellsItsSizeAtOpen) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}}) {
    SCOPED_TRACE(size);
    harness->put("sized.x3d", std::string(size, 's'));
    std::error_code error;
    auto file = fs().openForReading(harness->path("sized.x3d"), error);
    ASSERT_NE(file, nullptr) << said(error);
    // For the empty file this expects an optional that holds 0, which is not equal to an empty
    // optional.
    EXPECT_EQ(file->sizeHint(), std::optional<std::uint64_t>(size));
  }
}

TEST_P(FileSystemContractTest, WhatCannotBeOpenedSaysWhy) {
  harness->makeFolder("folder.x3d");
  for (const char* name : {"missing.x3d", "folder.x3d", "no/such/folder.x3d"}) {
    SCOPED_TRACE(name);
    // Declared anew in each round, so that an error left by the name before cannot pass for this
    // one.
    std::error_code error;
    EXPECT_EQ(fs().openForReading(harness->path(name), error), nullptr);
    EXPECT_TRUE(error);
    EXPECT_FALSE(errorText(error).empty());
  }
}

TEST_P(FileSystemContractTest, TheReplacementTakesThePlaceOnlyOnCommit) {
  // The old content is 28 bytes and the new one 5, so writing over the old file in place would
  // leave a tail that the last comparison shows.
  harness->put("scene.inc", "an earlier, longer include\r\n");
  auto file = startReplacement(fs(), harness->path("scene.inc"));
  ASSERT_NE(file, nullptr);
  // A write or commit that succeeds gives a value that tests false, hence EXPECT_FALSE for
  // success.
  EXPECT_FALSE(file->write("new\r\n", 5));
  EXPECT_EQ(harness->get("scene.inc"), "an earlier, longer include\r\n");
  EXPECT_FALSE(file->commit());
  EXPECT_EQ(harness->get("scene.inc"), "new\r\n");
  // `file` still exists here, so the commit itself, not the destructor, must have left no other
  // entry in the folder.
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"scene.inc"});
}

TEST_P(FileSystemContractTest, ANewFileAppearsWithItsBytesOrEmpty) {
  for (const std::string& bytes : {std::string(), std::string("x"), std::string(70000, 'y')}) {
    SCOPED_TRACE(bytes.size());
    auto file = startReplacement(fs(), harness->path("new.inc"));
    ASSERT_NE(file, nullptr);
    // The empty round makes no write call at all: the commit alone must create the file. The later
    // rounds replace what the round before left.
    if (!bytes.empty()) {
      EXPECT_FALSE(file->write(bytes.data(), bytes.size()));
    }
    EXPECT_FALSE(file->commit());
    EXPECT_EQ(harness->get("new.inc"), bytes);
    EXPECT_EQ(harness->entries(), std::vector<std::string>{"new.inc"});
  }
}

TEST_P(FileSystemContractTest, AnAbandonedReplacementLeavesNothing) {
  harness->put("keep.inc", "keep");
  {
    // The end of the block destroys the replacement without a commit. This one has bytes written
    // and an existing target; the next has neither.
    auto file = startReplacement(fs(), harness->path("keep.inc"));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->write("lost", 4));
  }
  {
    auto file = startReplacement(fs(), harness->path("never.inc"));
    ASSERT_NE(file, nullptr);
  }
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"keep.inc"});
  EXPECT_EQ(harness->get("keep.inc"), "keep");
}

TEST_P(FileSystemContractTest, AFileInAMissingFolderIsRefused) {
  std::error_code error;
  EXPECT_EQ(fs().createReplacement(harness->path("no/such/folder/a.inc"), error), nullptr);
  EXPECT_TRUE(error);
  // The refusal must not have created the missing folders on the way.
  EXPECT_TRUE(harness->entries().empty());
}

TEST_P(FileSystemContractTest, AFolderOfTheNameIsNotReplaced) {
  harness->makeFolder("taken.inc");
  harness->put("taken.inc/kept.txt", "kept");
  std::error_code error;
  auto file = fs().createReplacement(harness->path("taken.inc"), error);
  // Refused at once, or at the latest by the commit.
  if (file) {
    EXPECT_FALSE(file->write("x", 1));
    error = file->commit();
    // Destroyed before the folder is listed, because a replacement whose commit failed may hold
    // its temporary file until then.
    file.reset();
  }
  EXPECT_TRUE(error);
  EXPECT_EQ(harness->get("taken.inc/kept.txt"), "kept");
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"taken.inc"});
}

TEST_P(FileSystemContractTest, AWriteProtectedFileIsNotReplaced) {
  harness->put("locked.inc", "locked");
  harness->makeReadOnly("locked.inc");
  std::error_code error;
  // Unlike a folder of the name, a read-only target must be refused at creation, before any bytes
  // are written.
  EXPECT_EQ(fs().createReplacement(harness->path("locked.inc"), error), nullptr);
  EXPECT_EQ(error, FileError::readOnly) << said(error);
  EXPECT_EQ(errorText(error), u"it is read-only");
  EXPECT_EQ(harness->get("locked.inc"), "locked");
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"locked.inc"});
}

TEST_P(FileSystemContractTest, AFileCutWhileItIsReadIsAReadError) {
  harness->put("cut.x3d", std::string(10000, 'c'));
  std::error_code error;
  auto file = fs().openForReading(harness->path("cut.x3d"), error);
  ASSERT_NE(file, nullptr);
  char buffer[4096];
  EXPECT_EQ(file->read(buffer, sizeof buffer, error), sizeof buffer);
  if (!harness->cut("cut.x3d", 5000)) {
    // The open file is shared with no one: it cannot shrink under the reader.
    EXPECT_EQ(readAll(*file, 4096, error).size(), 10000u - sizeof buffer);
    EXPECT_FALSE(error);
    return;
  }
  // The 5000 - 4096 = 904 bytes before the cut still arrive; only then is the end, found short of
  // the 10000 bytes at opening, reported as an error.
  EXPECT_EQ(readAll(*file, 4096, error).size(), 5000u - sizeof buffer);
  EXPECT_EQ(error, FileError::shrank) << said(error);
}

// A file written while it is read whose size and modification time are
// then as they were still tells the change, by its status-change time; the
// same file unchanged, read to its end, tells none.
TEST_P(FileSystemContractTest, AFileRewrittenKeepingItsTimeTellsItChanged) {
  const std::string bytes = patterned(10000);
  harness->put("edited.x3d", bytes);
  std::error_code error;
  auto file = fs().openForReading(harness->path("edited.x3d"), error);
  ASSERT_NE(file, nullptr) << said(error);
  EXPECT_EQ(readAll(*file, 4096, error), bytes);
  EXPECT_FALSE(error) << said(error);
  EXPECT_EQ(file->changeSinceOpening(), std::error_code()) << "unchanged";
  ASSERT_TRUE(harness->rewriteKeepingTime("edited.x3d"));
  EXPECT_EQ(file->changeSinceOpening(), make_error_code(FileError::changed));
  file.reset();
  EXPECT_EQ(harness->get("edited.x3d").value_or("").size(), bytes.size());
}

// Reads at offsets give the bytes at those offsets, from the first byte to
// past the end, and leave where read goes on where it was.
TEST_P(FileSystemContractTest, ReadsAtOffsetsGiveTheBytesThereAndLeaveReadAlone) {
  const std::size_t size = 70000;
  const std::string bytes = patterned(size);
  harness->put("offsets.x3d", bytes);
  std::error_code error;
  auto file = fs().openForReading(harness->path("offsets.x3d"), error);
  ASSERT_NE(file, nullptr) << said(error);
  if (!readsAtOffsetsAsExpected(*file, GetParam())) {
    GTEST_SKIP() << GetParam().name << " reads no file at offsets";
  }
  char first[100];
  // Moves the position of read to 100, so that the last check of this test can tell whether reads
  // at offsets moved it.
  ASSERT_EQ(file->read(first, sizeof first, error), sizeof first);
  struct Case {
    const char* what;
    std::uint64_t offset;
    std::size_t size;
  };
  const Case cases[] = {
      {"the start, where read has been", 0, 4096},
      {"the middle", size / 2, 4096},
      {"across 64 KiB", 65536 - 10, 20},
      {"near the end", size - 10, 4096},
      {"the whole file and more", 0, size + 1},
      {"at the end", size, 4096},
      {"past the end", size + 10, 4096},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{7}, std::size_t{100000}}) {
      SCOPED_TRACE(testing::Message() << c.what << ", reads of " << piece);
      // substr throws when its start lies past the end, so the offset is held to the size: 70010
      // becomes 70000, which gives an empty string. A length that is too long is cut by substr
      // itself.
      const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(c.offset, size));
      EXPECT_EQ(readAllAt(*file, c.offset, c.size, piece, error), bytes.substr(from, c.size));
      EXPECT_FALSE(error) << said(error);
      char c1;
      EXPECT_EQ(file->readAt(c.offset + c.size, &c1, 0, error), 0u);  // nothing asked, nothing read
      EXPECT_FALSE(error) << said(error);
    }
  }
  // Goes on from byte 100, where the first read stopped, whatever offsets were read in between.
  EXPECT_EQ(readAll(*file, 4096, error), bytes.substr(sizeof first));
  EXPECT_FALSE(error) << said(error);
}

// Threads that read at offsets at once, each its own pieces spread over the
// whole file, get the bytes there.
TEST_P(FileSystemContractTest, ReadsAtOffsetsFromSeveralThreadsAtOnce) {
  const std::size_t size = 1024 * 1024 + 123;
  const std::string bytes = patterned(size);
  harness->put("threads.x3d", bytes);
  std::error_code error;
  auto file = fs().openForReading(harness->path("threads.x3d"), error);
  ASSERT_NE(file, nullptr) << said(error);
  if (!readsAtOffsetsAsExpected(*file, GetParam())) {
    GTEST_SKIP() << GetParam().name << " reads no file at offsets";
  }
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kPiece = 4096;
  // The threads share `got` and `errors` without a lock: each writes only its own pieces and its
  // own error, and both are at full size before the first thread starts.
  std::string got(size, '\0');
  std::vector<std::error_code> errors(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Thread t takes every fourth piece: thread 1 starts at 4096, then 20480. The last piece,
      // 123 bytes from 1048576, falls to thread 0.
      for (std::size_t at = t * kPiece; at < size; at += kThreads * kPiece) {
        const std::size_t end = std::min(size, at + kPiece);
        for (std::size_t done = at; done < end;) {
          const std::size_t n = file->readAt(done, got.data() + done, end - done, errors[t]);
          // Without this, an end or error would loop forever. What is left unread stays zero and
          // shows in the comparison.
          if (n == 0) return;
          done += n;
        }
      }
    });
  }
  // The results may be read only after all threads have ended.
  for (std::thread& thread : threads) thread.join();
  for (const std::error_code& e : errors) EXPECT_FALSE(e) << said(e);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of a megabyte each.
  EXPECT_TRUE(got == bytes) << "the bytes read differ from the file's";
}

// A read at an offset before the size at opening that finds the end finds
// a file cut under it, as read does; at or past that size it is the end.
TEST_P(FileSystemContractTest, AFileCutWhileItIsReadAtOffsetsIsAReadError) {
  const std::string bytes = patterned(10000);
  harness->put("cut.x3d", bytes);
  std::error_code error;
  auto file = fs().openForReading(harness->path("cut.x3d"), error);
  ASSERT_NE(file, nullptr) << said(error);
  if (!readsAtOffsetsAsExpected(*file, GetParam())) {
    GTEST_SKIP() << GetParam().name << " reads no file at offsets";
  }
  EXPECT_EQ(readAllAt(*file, 0, 4096, 4096, error), bytes.substr(0, 4096));
  const bool cut = harness->cut("cut.x3d", 5000);
  struct Case {
    const char* what;
    std::uint64_t offset;
    std::size_t size;
    std::string cutBytes;  // what comes from the cut file
    std::error_code cutError;
  };
  // The second case gets the 904 bytes from 4096 to 5000, and its next read, at 5000, finds the
  // end too early. Offsets of 10000 and more were past the end at opening already, so they give no
  // error.
  const Case cases[] = {
      {"before the cut", 0, 100, bytes.substr(0, 100), {}},
      {"up to the cut and on", 4096, 4096, bytes.substr(4096, 904), FileError::shrank},
      {"past the cut", 6000, 100, "", FileError::shrank},
      {"at the size at opening", 10000, 100, "", {}},
      {"past the size at opening", 20000, 100, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The helper does not clear the error itself, and a case before may have left `shrank` in it.
    error.clear();
    const std::string got = readAllAt(*file, c.offset, c.size, 4096, error);
    if (!cut) {
      // The open file is shared with no one: it cannot shrink under the reader.
      const std::size_t from = std::min<std::size_t>(c.offset, bytes.size());
      EXPECT_EQ(got, bytes.substr(from, c.size));
      EXPECT_FALSE(error) << said(error);
      continue;
    }
    EXPECT_EQ(got, c.cutBytes);
    EXPECT_EQ(error, c.cutError) << said(error);
  }
}

TEST_P(FileSystemContractTest, SameFileByIdentity) {
  harness->put("a.inc", "a");
  harness->put("b.inc", "b");
  std::error_code error;
  EXPECT_TRUE(fs().isSameFile(harness->path("a.inc"), harness->path("a.inc"), error));
  EXPECT_FALSE(fs().isSameFile(harness->path("a.inc"), harness->path("b.inc"), error));
  EXPECT_FALSE(fs().isSameFile(harness->path("a.inc"), harness->path("missing.inc"), error));
  // Even the same path twice is not the same file when nothing is there.
  EXPECT_FALSE(fs().isSameFile(harness->path("missing.inc"), harness->path("missing.inc"), error));
  // A missing file is no failure to look.
  EXPECT_FALSE(error) << said(error);
}

TEST_P(FileSystemContractTest, ReplacementsInTurnEachReplaceTheLast) {
  for (const char* bytes : {"first", "second", "third, the longest"}) {
    auto file = startReplacement(fs(), harness->path("turn.inc"));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->write(bytes, std::char_traits<char>::length(bytes)));
    EXPECT_FALSE(file->commit());
    EXPECT_EQ(harness->get("turn.inc"), bytes);
  }
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"turn.inc"});
}

}  // namespace
}  // namespace ostrafel
