#include "run/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/decoding_file_system.h"
#include "textio/memory_file_system.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

// The reads that one reading of `bytes` to its end takes.
int readsOfOneReading(const std::string& bytes, std::size_t readChunk) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  DecodingFileSystem input(fs);
  TextLineReader reader = TextLineReader::openForReading(input, u"in.x3d");
  while (!reader.atEnd()) reader.skipLine();
  return fs.reads;
}

// The records and the facts for the warnings come from one reading of the
// input: a file that changed between two readings could not give facts that
// do not match the records.
TEST(Conversion, ReadsTheInputOnce) {
  std::string bytes = "<Scene>\n";
  for (int n = 0; n < 2000; ++n) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(n) +
             "_TRANSFORM\"\ntranslation=\"-1 2 3\"\nscale=\"0.5 0.5 0.5\"\nrotation=\"0 0 1 0\"\n"
             "</Transform>\n";
  }
  bytes += "</Scene>\n";
  for (std::size_t chunk : {std::size_t{4096}, static_cast<std::size_t>(-1)}) {
    SCOPED_TRACE(testing::Message() << "reads of " << chunk << " bytes");
    MemoryFileSystem fs;
    fs.files[u"scene.x3d"] = bytes;
    fs.readChunk = chunk;
    const Conversion conversion = convertFile(fs, u"scene.x3d");
    ASSERT_TRUE(conversion.converted());
    EXPECT_EQ(conversion.pointDataCount, 2000);
    EXPECT_EQ(fs.reads, readsOfOneReading(bytes, chunk));
  }
}

}  // namespace
}  // namespace ostrafel
