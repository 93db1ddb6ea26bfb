// Writes the POV-Ray include file from the record table.
#ifndef OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_
#define OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "scan/record_table.h"
#include "textio/text_line_writer.h"
#include "work_pool/work_pool.h"

namespace ostrafel {

// How the point array is declared: as POV-Ray 3.8's `array mixed`, whose
// column 1 holds each radius as a float, or for POV-Ray 3.7 (which 3.8 also
// loads), whose arrays hold one type only: column 1 holds each radius r as
// the vector <r, r, r>, so that pointArray[i][1].x is the radius.
enum class PointArrayForm { mixed, vectorsOnly };

// The records that a batch of chunks holds where IncludeThreads leaves the
// chunk's size open: enough that the formatting of a batch outlasts the
// hand-over between the threads at its end (on B, two processors, chunks of
// 1024 records took the include and warnings 0.241 s, 4096 0.218 s), few
// enough that the two batches held at once take little memory. More threads
// take smaller chunks, so that the memory stays the same (about 900
// records a chunk on nine threads).
inline constexpr std::int64_t kBatchRecords = 16384;

// How the sections' lines are spread over the conversion's pool: a section
// of many records is cut into chunks of records, each chunk's lines put
// together on a worker or the calling thread and written in order, so that
// the file is the same as from one thread.
struct IncludeThreads {
  // The pool to write on; none, or one without workers, for the calling
  // thread alone.
  WorkPool* pool = nullptr;
  // The records of a chunk; 0 for as many as make a batch (two chunks for
  // each thread) of kBatchRecords.
  std::int64_t chunkRecords = 0;
  // A section of fewer records is written on the calling thread alone.
  std::int64_t fewestRecords = 8192;
};

// Writes the header and, when the table holds point-data records, the eight
// sections of declarations.
void writeInclude(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                  PointArrayForm form = PointArrayForm::mixed,
                  const IncludeThreads& threads = IncludeThreads());

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_INCLUDE_WRITER_H_
