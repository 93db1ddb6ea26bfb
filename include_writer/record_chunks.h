// The per-record lines of a long section, formatted in chunks of records on
// a few threads and written in the records' order, the same bytes as one
// thread writes.
#ifndef OSTRAFEL_INCLUDE_WRITER_RECORD_CHUNKS_H_
#define OSTRAFEL_INCLUDE_WRITER_RECORD_CHUNKS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "include_writer/include_writer.h"
#include "textio/text_line_writer.h"
#include "textio/work_pool.h"

namespace ostrafel {

// Writers in memory whose lines were written out, for the next chunks.
class SpareWriters {
 public:
  TextLineWriter take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spares_.empty()) return TextLineWriter::inMemory();
    TextLineWriter spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
  }
  void giveBack(TextLineWriter&& writer) {
    writer.clearHeldLines();
    std::lock_guard<std::mutex> lock(mutex_);
    spares_.push_back(std::move(writer));
  }

 private:
  std::mutex mutex_;
  std::vector<TextLineWriter> spares_;
};

// The threads of one include's sections, started when the first section
// long enough to need them asks, so that a small include starts none.
class SectionThreads {
 public:
  explicit SectionThreads(const IncludeThreads& how = IncludeThreads()) : how_(how) {}

  const IncludeThreads& how() const { return how_; }
  // The pool for a section of `records` records; null when the section is
  // short or there are no threads to spread it over.
  WorkPool* poolFor(std::int64_t records);
  // The writers in memory of the sections' chunks, shared by the sections.
  SpareWriters& spares() { return spares_; }

 private:
  IncludeThreads how_;
  SpareWriters spares_;
  std::unique_ptr<WorkPool> pool_;
};

// Cuts records first to last into chunks of `chunkRecords` records and posts
// taskFor(from, to), called on this thread in the records' order, to `pool`;
// hands the tasks' results to `take` in that order, at most two a thread
// held at once.
template <typename Result, typename TaskFor, typename Take>
void runChunksInOrder(WorkPool& pool, std::int64_t first, std::int64_t last, std::int64_t chunkRecords,
                      const TaskFor& taskFor, Take take) {
  const std::int64_t chunk = std::max<std::int64_t>(1, chunkRecords);
  InOrder<Result> inOrder(pool, 2 * std::size_t{pool.threads()}, std::move(take));
  for (std::int64_t from = first; from <= last;) {
    const std::int64_t to = last - from < chunk ? last : from + chunk - 1;
    inOrder.post(taskFor(from, to));
    if (to == last) break;
    from = to + 1;
  }
  inOrder.finish();
}

// Writes the lines of records first to last. `chunkFor(from, to)`, called on
// this thread for each chunk of records in their order, gives the task that
// writes the lines of records from to to into the writer it is handed; any
// state that runs on from one chunk to the next is advanced there. A short
// section is one chunk, written straight into `writer`; a long one is
// formatted on the pool, chunk by chunk into memory, and the chunks are
// written in order, at most two per thread held at once. Their writers in
// memory are used again, so that their buffers are made, and take memory,
// only once. `threads` null stands for SectionThreads of the defaults.
template <typename ChunkFor>
void writeRecordChunks(TextLineWriter& writer, SectionThreads* threads, std::int64_t first,
                       std::int64_t last, const ChunkFor& chunkFor) {
  if (last < first || !writer.isOpen()) return;
  SectionThreads defaults;
  SectionThreads& sectionThreads = threads != nullptr ? *threads : defaults;
  WorkPool* pool = sectionThreads.poolFor(last - first + 1);
  if (pool == nullptr) {
    chunkFor(first, last)(writer);
    return;
  }
  SpareWriters& spares = sectionThreads.spares();
  runChunksInOrder<TextLineWriter>(
      *pool, first, last, sectionThreads.how().chunkRecords,
      [&](std::int64_t from, std::int64_t to) {
        return [task = chunkFor(from, to), &spares]() mutable {
          TextLineWriter lines = spares.take();
          task(lines);
          return lines;
        };
      },
      [&](TextLineWriter& lines) {
        writer.writeLines(lines.heldLines());
        spares.giveBack(std::move(lines));
      });
}

// writeRecordChunks for lines that depend on their record alone:
// `writeLines(out, from, to)` writes those of records from to to into `out`.
template <typename WriteLines>
void writeRecordLines(TextLineWriter& writer, SectionThreads* threads, std::int64_t first,
                      std::int64_t last, const WriteLines& writeLines) {
  writeRecordChunks(writer, threads, first, last, [&writeLines](std::int64_t from, std::int64_t to) {
    return [&writeLines, from, to](TextLineWriter& out) { writeLines(out, from, to); };
  });
}

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_RECORD_CHUNKS_H_
