#include "include_writer/record_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "include_writer/degenerate_cone.h"
#include "include_writer/include_sections.h"
#include "include_writer/include_writer.h"
#include "scan/text_ops.h"
#include "testing/include_test_support.h"
#include "testing/doubles/memory_file_system.h"

namespace ostrafel {
namespace {

// A table of `records` records that mixes what the chunks' seams can cut
// through: records that are not point data (the point array's numbering and
// the sections that skip them), runs of records at one place (the cones left
// out), and now and then texts so long that their lines pass the room left
// in a writer's buffer, or the first buffer of a writer in memory.
RecordTable chunkTable(int records, unsigned seed) {
  RecordTable table;
  std::u16string x = u"0", y = u"0", z = u"0";
  for (int i = 1; i <= records; ++i) {
    const unsigned h = (static_cast<unsigned>(i) * 2654435761u) ^ seed;
    const std::u16string n = decimalText(i);
    const std::u16string name = (h % 5 == 0 ? u"Camera_" : u"pointData_") + n;
    // About one record in three stays where the one before it is.
    if (h % 3 != 0 || i == 1) {
      x = decimalText(static_cast<std::int64_t>(h % 1000)) + u"." + decimalText(i % 7);
      y = u"-" + decimalText(i);
      z = h % 11 == 0 ? u"1." + std::u16string(h % 2 == 0 ? 600 : 20000, u'5') : decimalText(i % 4);
    }
    table.addRecord(makeRecord(name, x, y, z, u"0." + n));
  }
  return table;
}

std::string includeFor(const RecordTable& table, PointArrayForm form, const IncludeThreads& threads) {
  return bytesWrittenBy([&](TextLineWriter& writer) { writeInclude(writer, table, u"chunked scene", form, threads); });
}

// The include written in chunks on the pool is the one written on the
// calling thread, byte for byte: for chunks of a few records, tables shorter
// and longer than one chunk and than one batch of chunks, every thread
// count, both forms of the point array.
TEST(RecordChunks, TheIncludeIsTheSameOnEveryNumberOfThreads) {
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    WorkPool pool(threads);
    for (const std::int64_t chunk : {1, 2, 3, 7}) {
      for (const std::int64_t records : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2}, chunk - 1, chunk,
                                         chunk + 1, 3 * chunk + 2, std::int64_t{40}}) {
        const RecordTable table = chunkTable(static_cast<int>(records), static_cast<unsigned>(chunk));
        for (const PointArrayForm form : {PointArrayForm::mixed, PointArrayForm::vectorsOnly}) {
          SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", records " << records << ", threads "
                                          << threads << ", form " << static_cast<int>(form));
          const IncludeThreads chunked{.pool = &pool, .chunkRecords = chunk, .fewestRecords = 0};
          EXPECT_EQ(includeFor(table, form, chunked), includeFor(table, form, IncludeThreads()));
        }
      }
    }
  }
}

// A table whose records are all point data numbers the point array by the
// records alone; the others count them chunk by chunk: both come out alike.
TEST(RecordChunks, NumbersThePointArrayAcrossChunks) {
  RecordTable table;
  for (int i = 1; i <= 50; ++i) table.addRecord(makeRecord(u"pointData_" + decimalText(i), u"1", u"2", u"3", u"4"));
  WorkPool pool(3);
  const IncludeThreads chunked{.pool = &pool, .chunkRecords = 4, .fewestRecords = 0};
  const std::string bytes = bytesWrittenBy([&](TextLineWriter& writer) {
    writePointArray(writer, table, PointArrayForm::mixed);
  });
  EXPECT_NE(bytes.find("\r\n#declare pointArray[49][1] = 4 ;\r\n"), std::string::npos);
  EXPECT_EQ(bytesWrittenBy([&](TextLineWriter& writer) {
              writePointArray(writer, table, PointArrayForm::mixed, chunked);
            }),
            bytes);
}

// Each section alone, given the pool to spread over, writes what it writes
// on the calling thread: with a pool of workers, with a pool that got none
// (the calling thread does all), and with a section shorter than
// fewestRecords.
TEST(RecordChunks, EverySectionAloneTakesThePool) {
  const RecordTable table = chunkTable(30, 9);
  const std::u16string name = u"s";
  using Section = std::function<void(TextLineWriter&, const IncludeThreads&)>;
  const Section sections[] = {
      [&](TextLineWriter& w, const IncludeThreads& t) { writePointArray(w, table, PointArrayForm::vectorsOnly, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writePrism(w, table, name, PrismPlane::z, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writePrism(w, table, name, PrismPlane::y, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writeLathe(w, table, name, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writeSweep(w, table, name, SweepSpline::cubic, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writeSweep(w, table, name, SweepSpline::linear, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writeSpheres(w, table, name, t); },
      [&](TextLineWriter& w, const IncludeThreads& t) { writeCones(w, table, name, t); },
  };
  WorkPool two(2);
  WorkPool none(0);
  const IncludeThreads ways[] = {{.pool = &two, .chunkRecords = 3, .fewestRecords = 0},
                                 {.pool = &none, .chunkRecords = 3, .fewestRecords = 0},
                                 {.pool = &two, .chunkRecords = 3, .fewestRecords = 31}};
  for (std::size_t n = 0; n < std::size(sections); ++n) {
    const std::string alone = bytesWrittenBy([&](TextLineWriter& w) { sections[n](w, IncludeThreads()); });
    EXPECT_GT(alone.size(), 300u);
    for (std::size_t way = 0; way < std::size(ways); ++way) {
      SCOPED_TRACE(testing::Message() << "section " << n << ", way " << way);
      EXPECT_EQ(bytesWrittenBy([&](TextLineWriter& w) { sections[n](w, ways[way]); }), alone);
    }
  }
}

// On the pool too, a writer that is not open writes nothing, and a failed
// write is the error that close() reports, the earlier file kept.
TEST(RecordChunks, FailuresAreKeptWhenWrittenOnThePool) {
  const RecordTable table = chunkTable(200, 4);
  WorkPool pool(3);
  const IncludeThreads chunked{.pool = &pool, .chunkRecords = 7, .fewestRecords = 0};

  MemoryFileSystem refusing;
  refusing.failCreate = true;
  TextLineWriter notOpen = TextLineWriter::createForWriting(refusing, u"out.inc");
  ASSERT_FALSE(notOpen.isOpen());
  writeInclude(notOpen, table, u"c", PointArrayForm::mixed, chunked);
  EXPECT_FALSE(notOpen.close());
  EXPECT_TRUE(refusing.files.empty());

  for (const long long limit : {0LL, 3000LL, 100000LL}) {
    SCOPED_TRACE(limit);
    MemoryFileSystem full;
    full.files[u"out.inc"] = "earlier";
    full.writeLimit = limit;
    TextLineWriter writer = TextLineWriter::createForWriting(full, u"out.inc");
    writeInclude(writer, table, u"c", PointArrayForm::mixed, chunked);
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.error(), std::errc::no_space_on_device);
    EXPECT_EQ(full.files[u"out.inc"], "earlier");
    EXPECT_EQ(full.openOutputs, 0);
  }
}

}  // namespace
}  // namespace ostrafel
