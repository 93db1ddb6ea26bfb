// The scan's reads of its input at offsets, by several threads at once: the
// ranges that the scan in parts cuts, and the rest of the input after them.
#ifndef OSTRAFEL_SCAN_READS_AT_OFFSETS_H_
#define OSTRAFEL_SCAN_READS_AT_OFFSETS_H_

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "files/file_system.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

// The file of `reader` where the scan may read it at offsets instead: before
// the reader's first read, a file whose bytes lie at offsets (not a
// compressed file's text, which asking may read the first bytes of to
// tell). Null otherwise.
const InputFile* fileAtOffsets(const TextLineReader& reader);

// Copies `size` bytes of `file` from `offset` on into `out`, fewer only at
// its end or at a read error, which sets `error`. Several threads may call
// it at once.
std::size_t readAllAt(const InputFile& file, std::uint64_t offset, char* out, std::size_t size,
                      std::error_code& error);

// A reader of `file` from `offset` on, by reads at offsets; it reads while
// `file` lives.
TextLineReader readerFrom(const InputFile& file, std::uint64_t offset);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_READS_AT_OFFSETS_H_
