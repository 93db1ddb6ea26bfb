// Fills the record table from the lines of an X3D file.
#ifndef OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
#define OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_

#include "scan/line_search.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "textio/text_line_reader.h"
#include "work_pool/work_pool.h"

namespace ostrafel {

// Reads `reader` until atEnd and adds one record per accepted Transform line.
// Searches the read blocks for lines holding "Transform" and takes the values from the
// bytes where the code page allows it (ansiKeepsAscii), otherwise goes line
// by line as scanLineByLine does; the records are the same either way. A
// line too long to gather is searched as its pieces pass (LineWordsFinder),
// and of an accepted one only the DEF name is kept.
// `facts` gets the facts of the lines in the same pass. The scan on one
// thread, which scanInParts takes for what it does not split.
void scan(TextLineReader& reader, RecordTable& table, ScanFacts& facts);

// How scanInParts splits its input. The program takes the defaults but for
// the pool; the tests choose small parts to split at many places.
struct ScanParts {
  std::size_t partBytes = 512 * 1024;  // read for each range
  // A range reads up to this many bytes to find where its part starts and
  // ends; where it cannot, the rest of the input is scanned on the calling
  // thread.
  std::size_t mostPartBytes = 4 * 1024 * 1024;
  unsigned threads = WorkPool::defaultThreads();  // 0: every range on the calling thread
  // A pool to scan on, taken as it is, instead of the scan's own of
  // `threads` workers.
  WorkPool* pool = nullptr;
  // The scan stops after the first line out of Blender's layout, where
  // the file is to be read as XML instead: its records and facts then
  // hold only what came before.
  bool untilOtherLayout = false;
  // The longest line that the scan gathers (LineSearch): the tests send
  // short lines the way of those too long to gather.
  std::size_t longestGatheredLine = kLongestGatheredLine;
};

// The same records and facts as scan, for an input read from its start.
// Where the reader reads at offsets (a plain file) and holds more than one
// part, the input is cut into ranges of partBytes that the threads of a
// pool each read and scan, each part from a line start where no attribute
// lines are due, as scan would from its first line on; their records and
// facts are joined in input order. Any other input (a compressed file,
// whose decompression takes the time) is scanned on the calling thread.
void scanInParts(TextLineReader& reader, RecordTable& table, ScanFacts& facts,
                 const ScanParts& parts = ScanParts());

// The same scan, line by line: each line read, searched and, when accepted,
// decoded into wide text with the attribute lines that follow; `facts` are
// filled in the same reading. The scan under a double-byte code page, where
// ASCII bytes may be parts of other characters.
void scanLineByLine(TextLineReader& reader, RecordTable& table, ScanFacts& facts);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TRANSFORM_SCANNER_H_
