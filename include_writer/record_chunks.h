// The per-record lines of a long section, formatted in chunks of records on
// the conversion's pool and written in the records' order, the same bytes as
// one thread writes.
#ifndef OSTRAFEL_INCLUDE_WRITER_RECORD_CHUNKS_H_
#define OSTRAFEL_INCLUDE_WRITER_RECORD_CHUNKS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "include_writer/include_writer.h"
#include "textio/text_line_writer.h"
#include "work_pool/work_pool.h"

namespace ostrafel {

// Writes the lines of records first to last. `chunkFor(from, to)`, called on
// this thread for each chunk of records in their order, gives the task that
// writes the lines of records from to to into the writer it is handed; any
// state that runs on from one chunk to the next is advanced there. Without a
// pool, or for a short section, that is one chunk written straight into
// `writer`. Otherwise the chunks are formatted into writers in memory, a
// batch of two a thread at a time, by the pool's workers and this thread,
// and each batch is written in order while the workers format the next one;
// the writers are used again from batch to batch, so that their buffers are
// made only once.
template <typename ChunkFor>
void writeRecordChunks(TextLineWriter& writer, const IncludeThreads& threads, std::int64_t first,
                       std::int64_t last, const ChunkFor& chunkFor) {
  if (last < first || !writer.isOpen()) return;
  const std::int64_t records = last - first + 1;
  if (threads.pool == nullptr || threads.pool->threads() == 0 || records < threads.fewestRecords) {
    chunkFor(first, last)(writer);
    return;
  }
  const std::size_t batch = 2 * (std::size_t{threads.pool->threads()} + 1);
  const std::int64_t chunk = threads.chunkRecords > 0
                                 ? threads.chunkRecords
                                 : std::max<std::int64_t>(1, kBatchRecords / static_cast<std::int64_t>(batch));
  std::vector<std::invoke_result_t<const ChunkFor&, std::int64_t, std::int64_t>> tasks;
  tasks.reserve(static_cast<std::size_t>((records + chunk - 1) / chunk));
  for (std::int64_t from = first; from <= last; from += chunk) {
    tasks.push_back(chunkFor(from, last - from < chunk ? last : from + chunk - 1));
  }
  forEachInOrder<TextLineWriter>(
      *threads.pool, tasks.size(), batch,
      [&tasks](std::size_t i, TextLineWriter& lines) {
        if (!lines.isOpen()) lines = TextLineWriter::inMemory();
        lines.clearHeldLines();
        tasks[i](lines);
      },
      [&writer](std::size_t, TextLineWriter& lines) {
        writer.writeLines(lines.heldLines());
        return true;
      });
}

// writeRecordChunks for lines that depend on their record alone:
// `writeLines(out, from, to)` writes those of records from to to into `out`.
template <typename WriteLines>
void writeRecordLines(TextLineWriter& writer, const IncludeThreads& threads, std::int64_t first,
                      std::int64_t last, const WriteLines& writeLines) {
  writeRecordChunks(writer, threads, first, last, [&writeLines](std::int64_t from, std::int64_t to) {
    return [&writeLines, from, to](TextLineWriter& out) { writeLines(out, from, to); };
  });
}

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_RECORD_CHUNKS_H_
