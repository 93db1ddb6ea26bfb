// Helpers for the include writer's tests: records and tables made by hand,
// and the bytes that a writing step leaves in a file held in memory.
#ifndef OSTRAFEL_TESTING_INCLUDE_TEST_SUPPORT_H_
#define OSTRAFEL_TESTING_INCLUDE_TEST_SUPPORT_H_

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "scan/record_table.h"
#include "testing/doubles/memory_file_system.h"
#include "textio/text_line_writer.h"

namespace ostrafel {

// A record as the scanner makes it.
inline TransformRecord makeRecord(std::u16string defName, std::u16string x, std::u16string y,
                                  std::u16string z, std::u16string radius) {
  return TransformRecord(defName, x, y, z, radius);
}

inline RecordTable makeTable(std::initializer_list<TransformRecord> records) {
  RecordTable table;
  for (const TransformRecord& record : records) table.addRecord(record);
  return table;
}

// The bytes written by `write` through a writer on a new in-memory file.
inline std::string bytesWrittenBy(const std::function<void(TextLineWriter&)>& write) {
  MemoryFileSystem fileSystem;
  TextLineWriter writer = TextLineWriter::createForWriting(fileSystem, u"out.inc");
  write(writer);
  if (!writer.close()) return "<close failed>";
  return fileSystem.files[u"out.inc"];
}

// The lines, each followed by CR LF, as the writer puts them in a file.
inline std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (std::string_view line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_INCLUDE_TEST_SUPPORT_H_
