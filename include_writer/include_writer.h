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

// How the sections' lines are spread over the conversion's pool: a section
// of many records is cut into chunks of records, each chunk's lines put
// together on a worker or the calling thread and written in order, so that
// the file is the same as from one thread.
struct IncludeThreads {
  // The pool to write on; none, or one without workers, for the calling
  // thread alone.
  WorkPool* pool = nullptr;
  // The records of a chunk: enough that a task's cost is mostly its
  // formatting, few enough that the chunks held at once take little memory
  // (two batches of two a thread, each up to about 120 kB: on B, 1024 took
  // the time of 2048 with 3.6 MB less at the peak).
  std::int64_t chunkRecords = 1024;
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
