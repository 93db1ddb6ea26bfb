// The blocks of the include file, each written line by line, every line put
// together whole and written with one writeLine. writeInclude calls them in
// file order; they are declared here so that each can be tested alone. The
// sections whose lines are one per record take the pool to spread them over
// (see writeRecordChunks); without one, they are written on the calling
// thread.
#ifndef OSTRAFEL_INCLUDE_WRITER_INCLUDE_SECTIONS_H_
#define OSTRAFEL_INCLUDE_WRITER_INCLUDE_SECTIONS_H_

#include <string>
#include <vector>

#include "include_writer/include_writer.h"
#include "scan/record_table.h"
#include "textio/text_line_writer.h"

namespace ostrafel {

// The plane of a prism's outline: x with z, or x with y.
enum class PrismPlane { z, y };

// The spline along which a sphere sweep runs.
enum class SweepSpline { cubic, linear };

// The six comment lines that open every include file.
void writeHeader(TextLineWriter& writer, const std::u16string& baseName);

// The two-column array of the point-data records' positions and radii.
void writePointArray(TextLineWriter& writer, const RecordTable& table,
                     PointArrayForm form = PointArrayForm::mixed, const IncludeThreads& threads = IncludeThreads());

// A linear-spline prism outlined by the point-data records and closed by the
// first of them again.
void writePrism(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                PrismPlane plane, const IncludeThreads& threads = IncludeThreads());

// A cubic-spline lathe through the point-data records' x and y.
void writeLathe(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                const IncludeThreads& threads = IncludeThreads());

// A sphere sweep through the point-data records, the first and the last of
// them written twice so that the spline passes through every one.
void writeSweep(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                SweepSpline spline, const IncludeThreads& threads = IncludeThreads());

// A union of one sphere per record, every record.
void writeSpheres(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                  const IncludeThreads& threads = IncludeThreads());

// A union of one cone per pair of consecutive records, every record, but
// for the pairs whose two ends are one point (see isDegenerateCone).
void writeCones(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                const IncludeThreads& threads = IncludeThreads());

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_INCLUDE_SECTIONS_H_
