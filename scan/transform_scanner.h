// Fills the record table from the lines of an X3D file.
#ifndef OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
#define OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_

#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "textio/text_line_reader.h"
#include "textio/work_pool.h"

namespace ostrafel {

// Reads `reader` until atEnd and adds one record per accepted Transform line.
// Searches the read blocks for lines holding "Transform" and takes the values from the
// bytes where the code page allows it (ansiKeepsAscii), otherwise goes line
// by line as scanLineByLine does; the records are the same either way. A
// line too long to gather is searched as its pieces pass (LineWordsFinder),
// and of an accepted one only the DEF name is kept.
// `facts` gets the facts of the lines in the same pass.
void scan(TextLineReader& reader, RecordTable& table, ScanFacts& facts);

// How scanInParts splits its input.
struct ScanParts {
  std::size_t partBytes = 512 * 1024;  // read for each part
  // A part grows up to this many bytes to end where it can; beyond, the
  // rest of the input is scanned on the calling thread.
  std::size_t mostPartBytes = 4 * 1024 * 1024;
  unsigned threads = WorkPool::defaultThreads();  // 0: every part on the calling thread
  // Where the input is read in turn: parts read and not yet joined, which
  // bounds the memory they hold; 0: one for each thread and two more, so
  // that no thread waits for a part.
  std::size_t inFlight = 0;
  // A pool to scan on, taken as it is, instead of the scan's own. Where the
  // input is read in turn, that starts with one thread and grows to
  // `threads`; where it is read at offsets, it has `threads` at once.
  WorkPool* pool = nullptr;
};

// The same records and facts as scan, for an input read from its start:
// the input is read in parts of whole lines, each beginning where no
// attribute lines are due, and the parts are scanned side by side on a
// pool of threads, each as scan would from its first line on; their
// records and facts are joined in input order. An input that fits in one
// part is scanned on the calling thread, without threads. Where the reader
// reads at offsets (a plain file on POSIX), each thread reads its own
// parts; otherwise the calling thread reads them in turn.
void scanInParts(TextLineReader& reader, RecordTable& table, ScanFacts& facts,
                 const ScanParts& parts = ScanParts());

// The same scan, line by line: each line read, searched and, when accepted,
// decoded into wide text with the attribute lines that follow; `facts` are
// filled in the same reading. The scan under a double-byte code page, where
// ASCII bytes may be parts of other characters.
void scanLineByLine(TextLineReader& reader, RecordTable& table, ScanFacts& facts);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
