#include "run/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/file_errors.h"
#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

// `records` point-data records in the layout of curve.x3d.
std::string sceneOf(int records) {
  std::string bytes = "<Scene>\n";
  for (int n = 0; n < records; ++n) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(n) +
             "_TRANSFORM\"\ntranslation=\"-1 2 3\"\nscale=\"0.5 0.5 0.5\"\nrotation=\"0 0 1 0\"\n"
             "</Transform>\n";
  }
  return bytes + "</Scene>\n";
}

// The records and the facts for the warnings come from one reading of the
// input: a file that changed between two readings could not give facts that
// do not match the records.
TEST(Conversion, ReadsTheInputOnce) {
  const std::string bytes = sceneOf(2000);
  for (std::size_t chunk : {std::size_t{4096}, static_cast<std::size_t>(-1)}) {
    SCOPED_TRACE(testing::Message() << "reads of " << chunk << " bytes");
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = bytes;
    fs.readChunk = chunk;
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    EXPECT_EQ(conversion.pointDataCount, 2000);
    // Every byte once.
    EXPECT_EQ(fs.bytesRead, static_cast<long long>(bytes.size()));
  }
}

// A file written while it is read in place may have given a mix of its old
// and new bytes: a failure that says so, and the earlier include is kept,
// also where the writer put the modification time back (`touch -r`) and
// only the status-change time tells. Small inputs are read in one part,
// large ones in several, at offsets or in turn; with --world the file is
// read as XML.
TEST(Conversion, AFileThatChangesWhileItIsReadIsAFailure) {
  struct Case {
    const char* what;
    int records;
    bool atOffsets;
    long long changeAt;
  };
  const Case cases[] = {
      {"one part, at its first read", 100, true, 0},
      {"one part, at its end", 100, true, 8000},
      {"in parts at offsets, in the first", 12000, true, 1000},
      {"in parts at offsets, in a later one", 12000, true, 1000000},
      {"in parts read in turn, in a later one", 12000, false, 1000000},
  };
  for (const Case& c : cases) {
    for (const bool keepsModifiedTime : {false, true}) {
      for (const Positions positions : {Positions::asWritten, Positions::world}) {
        SCOPED_TRACE(testing::Message()
                     << c.what << (keepsModifiedTime ? ", its modification time put back" : "")
                     << (positions == Positions::world ? ", --world" : ""));
        MemoryFileSystem fs;
        fs.files[u"scene.x3d"] = sceneOf(c.records);
        fs.files[u"scene.inc"] = "earlier";
        fs.readsAtOffsets = c.atOffsets;
        ASSERT_LT(c.changeAt, static_cast<long long>(fs.files[u"scene.x3d"].size()));
        fs.changeAt = c.changeAt;
        fs.changeKeepsModifiedTime = keepsModifiedTime;
        const Conversion conversion =
            convertFile(fs, u"scene.x3d", PointArrayForm::mixed, positions);
        EXPECT_EQ(conversion.status, ConversionStatus::cannotRead);
        EXPECT_EQ(conversion.error, FileError::changed);
        EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
        EXPECT_EQ(fs.openOutputs, 0);
      }
    }
  }
  // The same file unchanged converts.
  MemoryFileSystem fs;
  fs.files[u"scene.x3d"] = sceneOf(12000);
  EXPECT_TRUE(convertFile(fs, u"scene.x3d").converted());
}

// A file system that reports a smaller size than the file holds: the
// reads end at that size, and what they gave is part of the file, not an
// include's worth of points. The bytes past it make it a failure, the
// earlier include kept.
TEST(Conversion, AFileThatHoldsMoreThanItsSizeSaidIsAFailure) {
  struct Case {
    const char* what;
    int records;
    bool atOffsets;
    Positions positions;
  };
  const Case cases[] = {
      {"one part", 100, true, Positions::asWritten},
      {"in parts at offsets", 12000, true, Positions::asWritten},
      {"in parts read in turn", 12000, false, Positions::asWritten},
      {"read as XML (--world)", 100, true, Positions::world},
  };
  for (const Case& c : cases) {
    for (const bool nothing : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (nothing ? ", its size said 0" : ", half"));
      MemoryFileSystem fs;
      fs.files[u"scene.x3d"] = sceneOf(c.records);
      fs.files[u"scene.inc"] = "earlier";
      fs.readsAtOffsets = c.atOffsets;
      fs.reportedSizes[u"scene.x3d"] = nothing ? 0 : fs.files[u"scene.x3d"].size() / 2;
      const Conversion conversion =
          convertFile(fs, u"scene.x3d", PointArrayForm::mixed, c.positions);
      EXPECT_EQ(conversion.status, ConversionStatus::cannotRead);
      EXPECT_EQ(conversion.error, FileError::changed);
      EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
      EXPECT_EQ(fs.openOutputs, 0);
    }
  }
}

// The cause as the message gives it.
TEST(Conversion, TheChangeIsSaid) {
  EXPECT_EQ(make_error_code(FileError::changed).message(), "it changed while it was read");
}

// Where the file system cannot tell whether the include would replace the
// input itself, no include is written, and the cause is said.
TEST(Conversion, AnIncludeThatMayBeTheInputIsNotWritten) {
  MemoryFileSystem fs;
  fs.files[u"scene.x3d"] = sceneOf(3);
  fs.files[u"scene.inc"] = "earlier";
  fs.unknowable.insert(u"scene.inc");
  const Conversion conversion = convertFile(fs, u"scene.x3d");
  EXPECT_EQ(conversion.status, ConversionStatus::cannotWrite);
  EXPECT_EQ(conversion.error, std::errc::permission_denied);
  EXPECT_EQ(fs.files[u"scene.inc"], "earlier");
  EXPECT_EQ(fs.openOutputs, 0);
}

}  // namespace
}  // namespace ostrafel
