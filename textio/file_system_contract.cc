/*
 * Holds the file system that the fixture supplies to the promises of FileSystem, InputFile and
 * OutputFile. The tests set up and inspect files through the harness, and open, read and replace
 * them through fs(), so that a result is judged by what then stands in the folder. Comparing
 * entries() with the full list of names also catches a new file left over beside its target. A
 * std::error_code tests true when it holds an error, so EXPECT_FALSE around a write or commit
 * asserts success.
 */
#include "textio/file_system_contract.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "textio/file_errors.h"
#include "textio/native_text.h"

namespace ostrafel {
namespace {

// The cause as GoogleTest can print it.
std::string said(const std::error_code& error) { return error.message(); }

// Reads the whole file in pieces of `piece` bytes; the error, if any.
std::string readAll(InputFile& file, std::size_t piece, std::error_code& error) {
  std::string bytes;
  // `piece` must be above 0: a read into an empty buffer brings 0 bytes, which the loop takes for
  // the end.
  std::string buffer(piece, '\0');
  for (;;) {
    const std::size_t n = file.read(buffer.data(), buffer.size(), error);
    // 0 stands for the end and for a failure alike, so the caller has to look at `error`; the
    // bytes that came before a failure are still returned.
    if (n == 0) return bytes;
    bytes.append(buffer, 0, n);
  }
}

std::unique_ptr<OutputFile> startReplacement(FileSystem& fs, const std::u16string& path) {
  std::error_code error;
  auto file = fs.createReplacement(path, error);
  // ASSERT_NE needs a function that returns void, so a null file is only recorded here, and the
  // tests check again before they use it.
  EXPECT_NE(file, nullptr) << said(error);
  EXPECT_FALSE(error);
  return file;
}

TEST_P(FileSystemContractTest, ReadsTheBytesThatAreThere) {
  // Mixed line ends and a last line without one show that nothing is translated. The 5021 bytes
  // are asked for singly, in threes (2 left over), in pieces of 4096 (925 left over) and with a
  // buffer larger than the file.
  const std::string bytes = "line 1\r\nline 2\nno end" + std::string(5000, 'x');
  harness->put("scene.x3d", bytes);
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
    EXPECT_EQ(file->sizeHint(), std::optional<std::uint64_t>(size));
  }
}

TEST_P(FileSystemContractTest, WhatCannotBeOpenedSaysWhy) {
  harness->makeFolder("folder.x3d");
  // The folder is a case of its own: POSIX open() accepts a folder for reading, so an
  // implementation has to check for it to fail at the opening and not at the first read.
  for (const char* name : {"missing.x3d", "folder.x3d", "no/such/folder.x3d"}) {
    SCOPED_TRACE(name);
    std::error_code error;
    EXPECT_EQ(fs().openForReading(harness->path(name), error), nullptr);
    EXPECT_TRUE(error);
    EXPECT_FALSE(errorText(error).empty());
  }
}

TEST_P(FileSystemContractTest, TheReplacementTakesThePlaceOnlyOnCommit) {
  // The earlier text is longer than the new one (28 bytes against 5), so writing over it without
  // cutting it off would leave a tail that the last comparison shows.
  harness->put("scene.inc", "an earlier, longer include\r\n");
  auto file = startReplacement(fs(), harness->path("scene.inc"));
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->write("new\r\n", 5));
  EXPECT_EQ(harness->get("scene.inc"), "an earlier, longer include\r\n");
  EXPECT_FALSE(file->commit());
  EXPECT_EQ(harness->get("scene.inc"), "new\r\n");
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"scene.inc"});
}

TEST_P(FileSystemContractTest, ANewFileAppearsWithItsBytesOrEmpty) {
  // The empty text makes no write at all, so commit alone has to create the file. The later rounds
  // replace the file of the round before.
  for (const std::string& bytes : {std::string(), std::string("x"), std::string(70000, 'y')}) {
    SCOPED_TRACE(bytes.size());
    auto file = startReplacement(fs(), harness->path("new.inc"));
    ASSERT_NE(file, nullptr);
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
    // The end of each block destroys the output file uncommitted, once with a file at the path and
    // once without, before the folder is looked at.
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
  EXPECT_TRUE(harness->entries().empty());
}

TEST_P(FileSystemContractTest, AFolderOfTheNameIsNotReplaced) {
  harness->makeFolder("taken.inc");
  // A file inside makes the folder non-empty, and its loss would show if the folder were removed
  // or moved aside.
  harness->put("taken.inc/kept.txt", "kept");
  std::error_code error;
  auto file = fs().createReplacement(harness->path("taken.inc"), error);
  // Refused at once, or at the latest by the commit.
  if (file) {
    EXPECT_FALSE(file->write("x", 1));
    error = file->commit();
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
  // The refusal has to come from an explicit check: a POSIX rename asks for permission on the
  // folder, not on the file it replaces, so it would succeed here.
  EXPECT_EQ(fs().createReplacement(harness->path("locked.inc"), error), nullptr);
  EXPECT_EQ(error, FileError::readOnly) << said(error);
  EXPECT_EQ(errorText(error), u"it is read-only");
  EXPECT_EQ(harness->get("locked.inc"), "locked");
  EXPECT_EQ(harness->entries(), std::vector<std::string>{"locked.inc"});
}

TEST_P(FileSystemContractTest, AFileCutWhileItIsReadIsAReadError) {
  // 4096 of the 10000 bytes are read before the cut to 5000. The rest is then 5000 - 4096 = 904
  // bytes followed by the error, or 5904 bytes and no error where the harness cannot cut an open
  // file.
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
  EXPECT_EQ(readAll(*file, 4096, error).size(), 5000u - sizeof buffer);
  EXPECT_EQ(error, FileError::shrank) << said(error);
}

TEST_P(FileSystemContractTest, SameFileByIdentity) {
  harness->put("a.inc", "a");
  harness->put("b.inc", "b");
  EXPECT_TRUE(fs().isSameFile(harness->path("a.inc"), harness->path("a.inc")));
  EXPECT_FALSE(fs().isSameFile(harness->path("a.inc"), harness->path("b.inc")));
  EXPECT_FALSE(fs().isSameFile(harness->path("a.inc"), harness->path("missing.inc")));
  EXPECT_FALSE(fs().isSameFile(harness->path("missing.inc"), harness->path("missing.inc")));
}

TEST_P(FileSystemContractTest, ReplacementsInTurnEachReplaceTheLast) {
  // Each round replaces a file that an earlier commit put there, so whatever a replacement leaves
  // behind or locks would disturb the next one or show in the entries at the end.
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
