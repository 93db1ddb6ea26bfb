// The XML reader against libexpat on arbitrary bytes: where libexpat reads
// them as a document, the reader must find no fault and report the same
// elements, attributes and values; where libexpat finds a fault, the same
// ones up to it. Byte 1 chooses the pieces the bytes come in. The
// Transforms read from the bytes must also give records whose values hold
// number characters only, as written and as world positions, and the same
// records both ways.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/reference/xml_oracle.h"
#include "xml/transform_reading.h"

namespace {

void checkRecords(const ostrafel::RecordTable& table, const ostrafel::ScanFacts& facts) {
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const ostrafel::TransformRecord record = table.recordAt(n);
    for (int t = ostrafel::TransformRecord::kX; t < ostrafel::TransformRecord::kTextCount; ++t) {
      for (char c : record.bytes(static_cast<ostrafel::TransformRecord::Text>(t))) {
        const bool number = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' ||
                            c == 'E' || c == ' ';
        if (!number) {
          std::fprintf(stderr, "property broken: a value holds a byte that is no number character\n");
          std::abort();
        }
      }
    }
  }
  if (static_cast<std::int64_t>(facts.records.size()) != table.recordCount()) {
    std::fprintf(stderr, "property broken: a record without its place\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned choice = data[0];
  const std::string_view document(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string difference = ostrafel::readingDifference(document, choice, 1 + (choice % 16) * 8);
  if (!difference.empty()) {
    std::fprintf(stderr, "property broken: the reading differs from libexpat's: %s\n", difference.c_str());
    std::abort();
  }
  std::int64_t records = -1;
  for (ostrafel::Positions positions : {ostrafel::Positions::asWritten, ostrafel::Positions::world}) {
    ostrafel::RecordTable table;
    ostrafel::ScanFacts facts;
    ostrafel::TransformReading reading(table, facts, positions);
    reading.feed(document);
    reading.finish();
    checkRecords(table, facts);
    if (records >= 0 && table.recordCount() != records) {
      std::fprintf(stderr, "property broken: the world positions' reading finds other records\n");
      std::abort();
    }
    records = table.recordCount();
  }
  return 0;
}
