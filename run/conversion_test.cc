#include "run/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/memory_file_system.h"

namespace ostrafel {
namespace {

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
    // Every byte once.
    EXPECT_EQ(fs.bytesRead, static_cast<long long>(bytes.size()));
  }
}

}  // namespace
}  // namespace ostrafel
