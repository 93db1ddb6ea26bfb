// Times the whole conversion of one X3D file on the real file system, as the
// program does it, and, for comparison, a pass that only reads the lines,
// and the warnings' pass and the writing of the include alone, each on the
// calling thread and on the pool.
// Prints the figures; checks nothing. Usage: conversion_benchmark FILE.x3d
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "include_writer/include_writer.h"
#include "run/conversion.h"
#include "run/file_names.h"
#include "povray_rules/warnings.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "scan/transform_scanner.h"
#include "text/native_text.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"
#include "work_pool/work_pool.h"

namespace ostrafel {
namespace {

// A steady clock never goes back, so a change of the system time during a pass cannot distort a
// figure.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads every line undecoded and counts them: the reader's own cost.
double timeLineReading(const std::u16string& path, long long& lines) {
  // The clock starts before the file is opened and is read after the reader is closed, so both
  // costs belong to the figure; the other passes that read the file do the same.
  const auto start = std::chrono::steady_clock::now();
  TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path);
  lines = 0;
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    ++lines;
  }
  reader.close();
  return secondsSince(start);
}

// Fills the caller's table and facts, which main then hands to the warnings and include passes, so
// this has to run before them.
double timeScan(const std::u16string& path, RecordTable& table, ScanFacts& facts) {
  const auto start = std::chrono::steady_clock::now();
  TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path);
  scan(reader, table, facts);
  reader.close();
  return secondsSince(start);
}

// The warnings' pass over the scanned table.
double timeWarnings(const RecordTable& table, const ScanFacts& facts, std::size_t& warnings) {
  const auto start = std::chrono::steady_clock::now();
  // Only the number of warnings is kept; building their texts is part of the measured work.
  warnings = includeWarnings(table, facts, "", u"w", PointArrayForm::mixed).size();
  return secondsSince(start);
}

// Writes the include of the scanned table where the conversion puts it.
double timeIncludeWriting(const std::u16string& path, const RecordTable& table,
                          const IncludeThreads& threads) {
  const auto start = std::chrono::steady_clock::now();
  // The target path derives from the input path alone, so both runs from main write to the same
  // place.
  TextLineWriter writer =
      TextLineWriter::createForWriting(realFileSystem(), outputPath(path, realFileSystem().pathStyle()));
  writeInclude(writer, table, baseName(path, realFileSystem().pathStyle()), PointArrayForm::mixed, threads);
  // Closing comes before the clock is read, so work left until then still counts.
  writer.close();
  return secondsSince(start);
}

// Scans into a table of its own, so the one main holds stays as timeScan left it; only the record
// count gets out, to be printed beside the count of the plain scan.
double timeScanInParts(const std::u16string& path, long long& records) {
  const auto start = std::chrono::steady_clock::now();
  TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path);
  RecordTable table;
  ScanFacts facts;
  scanInParts(reader, table, facts);
  reader.close();
  records = table.recordCount();
  // The elapsed time is computed before the local table and facts are destroyed, so freeing them
  // is not in the figure.
  return secondsSince(start);
}

double timeConversion(const std::u16string& path, Conversion& conversion) {
  const auto start = std::chrono::steady_clock::now();
  conversion = convertFile(realFileSystem(), path);
  return secondsSince(start);
}

}  // namespace
}  // namespace ostrafel

int main(int argc, char** argv) {
  using namespace ostrafel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: conversion_benchmark FILE.x3d\n");
    return 2;
  }
  const std::u16string path = fromNative(argv[1]);
  std::error_code error;
  // The overload with an error code reports a missing file through `error` instead of throwing.
  // The size is also the numerator of every MB/s figure.
  const auto bytes = std::filesystem::file_size(argv[1], error);
  if (error) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  long long lines = 0;
  // The order of the passes bears on the figures: the first may have to fetch the file from the
  // disk, while later ones can find it in the system's cache.
  const double readSeconds = timeLineReading(path, lines);
  RecordTable table;
  ScanFacts facts;
  const double scanSeconds = timeScan(path, table, facts);
  // Taken now because the table is emptied before anything is printed.
  const long long records = table.recordCount();
  long long partRecords = 0;
  const double partSeconds = timeScanInParts(path, partRecords);
  // The pool is built outside the timed functions, so starting its threads is not charged to the
  // include pass that uses it.
  WorkPool pool(WorkPool::defaultThreads());
  IncludeThreads onPool;
  onPool.pool = &pool;
  std::size_t warnings = 0;
  const double warningsSeconds = timeWarnings(table, facts, warnings);
  const double includeOneSeconds = timeIncludeWriting(path, table, IncludeThreads());
  const double includeSeconds = timeIncludeWriting(path, table, onPool);
  // The scanned data is dropped only after the warnings and both include passes have used it, and
  // before the conversion, which then does not run beside a second full table.
  table = RecordTable();
  facts = ScanFacts();
  Conversion conversion;
  const double runSeconds = timeConversion(path, conversion);
  const std::u16string summary = summaryText(conversion.baseName, conversion.pointDataCount);

  // Megabytes are decimal: 250,000,000 bytes print as 250.0 MB and, read in 0.5 s, as 500.0 MB/s.
  const double megabytes = static_cast<double>(bytes) / 1e6;
  std::printf("file            %.1f MB, %lld lines\n", megabytes, lines);
  std::printf("lines only      %.3f s  %8.1f MB/s\n", readSeconds, megabytes / readSeconds);
  std::printf("scan            %.3f s  %8.1f MB/s  %lld records\n", scanSeconds,
              megabytes / scanSeconds, records);
  std::printf("scan in parts   %.3f s  %8.1f MB/s  %lld records, %u threads\n", partSeconds,
              megabytes / partSeconds, partRecords, ScanParts().threads);
  std::printf("warnings        %.3f s  (%zu warnings)\n", warningsSeconds, warnings);
  std::printf("include, 1      %.3f s  (written on the calling thread alone)\n", includeOneSeconds);
  std::printf("include, pool   %.3f s  (%u threads)\n", includeSeconds, pool.threads());
  std::printf("conversion      %.3f s  %8.1f MB/s  %s\n", runSeconds, megabytes / runSeconds,
              conversion.converted() ? "converted" : "NOT converted");
  // Cuts the summary before its second carriage return, so two lines are shown: in "a\r\nb\r\nc"
  // the returns are at 1 and 4, which leaves "a\r\nb". With fewer than two returns the second
  // search finds nothing and the whole text is printed.
  const std::size_t lineBreak = summary.find(u'\r');
  std::printf("summary         %s\n",
              toNative(summary.substr(0, summary.find(u'\r', lineBreak + 1))).c_str());
  return conversion.converted() ? 0 : 1;
}
