#include "run/conversion.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "include_writer/include_writer.h"
#include "run/file_names.h"
#include "povray_rules/warnings.h"
#include "preview/preview_scene.h"
#include "scan/record_table.h"
#include "scan/scan_facts.h"
#include "scan/text_ops.h"
#include "scan/transform_scanner.h"
#include "files/decoding_file_system.h"
#include "files/file_errors.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"
#include "work_pool/work_pool.h"

namespace ostrafel {

std::u16string summaryText(const std::u16string& baseName, std::int64_t pointDataCount) {
  constexpr std::u16string_view kCreated = u".inc created \r";
  constexpr std::u16string_view kAdded =
      u"  points\r"
      u"-   array added\r"
      u"-   prism added\r"
      u"-   lathe added\r"
      u"-   cubic sweep added\r"
      u"-   linear sweep added\r"
      u"-   spheres added\r"
      u"-   cones added\r";
  const std::u16string count = decimalText(pointDataCount);
  std::u16string text;
  text.reserve(baseName.size() + kCreated.size() + count.size() + kAdded.size());
  text.append(baseName).append(kCreated).append(count).append(kAdded);
  return text;
}

std::u16string failureText(const Conversion& conversion) {
  switch (conversion.status) {
    case ConversionStatus::converted:
      return std::u16string();
    case ConversionStatus::cannotOpen:
      return u"cannot open " + conversion.inputPath;
    case ConversionStatus::cannotRead:
      return u"cannot read " + conversion.inputPath;
    case ConversionStatus::cannotWrite:
      return u"cannot write " + conversion.outputPath;
    case ConversionStatus::sameFile:
      return u"cannot write " + conversion.outputPath + u" over the chosen file";
    case ConversionStatus::alreadyWritten:
      return conversion.inputPath + u": " + conversion.outputPath +
             u" was already written from " + conversion.earlierInputPath;
    case ConversionStatus::previewTaken:
      return u"cannot write " + conversion.previewPath + u" over a file that ostrafel did not write";
    case ConversionStatus::cannotWritePreview:
      return u"cannot write " + conversion.previewPath;
  }
  return std::u16string();
}

namespace {

// One pool for the conversion's scan and include, started only for an
// input of more than one part, so that a small one starts no thread, and
// with no more threads than it has parts after the first.
void startPool(ScanParts& parts, std::optional<WorkPool>& pool, std::uint64_t inputSize) {
  if (inputSize <= parts.partBytes) return;
  const std::uint64_t ranges = (inputSize - 1) / parts.partBytes;
  parts.pool = &pool.emplace(static_cast<unsigned>(std::min<std::uint64_t>(parts.threads, ranges)));
}

// Scans the input into `table` and `facts`, up to its first line out of
// Blender's layout; the cause of a failure to read it, or none.
std::error_code scanInput(TextLineReader& reader, const ScanParts& parts, RecordTable& table,
                          ScanFacts& facts) {
  try {
    // The warnings' facts (line numbers, the Transforms that hold each
    // record) come from the same reading as the records.
    scanInParts(reader, table, facts, parts);
  } catch (const std::bad_alloc&) {
    // A line or a table larger than memory: the input cannot be taken in.
    return FileError::outOfMemory;
  }
  // A read error ends the lines as the end of the file would: the table
  // then holds only part of the file, and an include made from it would
  // replace a good one with a cut one. A file written while it was read
  // may have given a mix of its old and new bytes.
  return reader.error() ? reader.error() : reader.changeSinceOpening();
}

// Reads `file` as XML into `table` and `facts`, from its first byte on
// where `rewind` (after the line scan): they then hold that reading's
// records and facts alone. The cause of a read error, or none.
std::error_code readAsXml(InputFile& file, bool rewind, Positions positions, RecordTable& table,
                          ScanFacts& facts, XmlFaults& faults) {
  try {
    if (rewind) {
      if (const std::error_code error = file.rewind()) return error;
    }
    table = RecordTable();
    facts = ScanFacts();
    const std::error_code error = readTransforms(file, table, facts, faults, positions);
    // A file written while it was read may give a mix of its bytes.
    return error ? error : file.changeSinceOpening();
  } catch (const std::bad_alloc&) {
    return FileError::outOfMemory;
  }
}

// The line scan does not read rotations: where a record has a parent, the
// file is read as XML as well, for the parents whose shear is lost
// (ScanFacts::shearedParents), which go into `facts`. The cause of a read
// error, or none.
std::error_code findShearedParents(InputFile& file, ScanFacts& facts) {
  const auto& marked = facts.records.marked();
  if (std::none_of(marked.begin(), marked.end(), [](const RecordPlaces::Marked& m) { return m.place.parentLine > 0; })) {
    return std::error_code();
  }
  try {
    if (const std::error_code error = file.rewind()) return error;
    const std::error_code error = readShearedParents(file, facts);
    return error ? error : file.changeSinceOpening();
  } catch (const std::bad_alloc&) {
    return FileError::outOfMemory;
  }
}

// Writes the include of `table` into `writer`; the cause of a failure, or
// none.
std::error_code writeIncludeLines(TextLineWriter& writer, const Conversion& conversion,
                                  const RecordTable& table, PointArrayForm form, WorkPool* pool) {
  try {
    IncludeThreads threads;
    threads.pool = pool;
    writeInclude(writer, table, conversion.baseName, form, threads);
  } catch (const std::bad_alloc&) {
    // The writer, destroyed unclosed, leaves the earlier include as it was.
    return FileError::outOfMemory;
  }
  return writer.error();
}

// Whether the preview scene may take its place: the cause of a refusal, or
// none. Looked at before anything is written.
std::optional<ConversionStatus> previewRefusal(FileSystem& fileSystem, Conversion& conversion) {
  const PreviewOwner owner = previewOwner(fileSystem, conversion.previewPath, conversion.error);
  if (conversion.error) return ConversionStatus::cannotWritePreview;
  if (owner == PreviewOwner::other) return ConversionStatus::previewTaken;
  return std::nullopt;
}

// Writes the preview scene of `table` as the include is written: in a new
// file that takes its place only when complete.
std::error_code writePreviewFile(FileSystem& fileSystem, const Conversion& conversion,
                                 const RecordTable& table, PointArrayForm form) {
  TextLineWriter writer = TextLineWriter::createForWriting(fileSystem, conversion.previewPath);
  try {
    writePreview(writer, table, conversion.baseName, form);
  } catch (const std::bad_alloc&) {
    return FileError::outOfMemory;
  }
  return writer.close() ? std::error_code() : writer.error();
}

}  // namespace

Conversion convertFile(FileSystem& fileSystem, const std::u16string& inputPath,
                       PointArrayForm form, Positions positions, Preview preview) {
  Conversion conversion;
  conversion.inputPath = inputPath;
  conversion.baseName = baseName(inputPath, fileSystem.pathStyle());
  conversion.outputPath = outputPath(inputPath, fileSystem.pathStyle());
  const auto fail = [&](ConversionStatus status, std::error_code error) {
    conversion.status = status;
    conversion.error = error;
    return conversion;
  };

  RecordTable table;
  ScanFacts facts;
  // The input is opened once; a gzip-compressed file (Blender's
  // "Compress") reads as its contents.
  DecodingFileSystem input(fileSystem);
  std::error_code openError;
  std::unique_ptr<InputFile> file = input.openForReading(inputPath, openError);
  if (!file) return fail(ConversionStatus::cannotOpen, openError);
  ScanParts parts;
  std::optional<WorkPool> pool;
  startPool(parts, pool, file->sizeHint().value_or(0));
  // Blender's line layout keeps its line scan, which stops at the first
  // line out of it; the file is then read as XML from its first byte, and
  // for world positions only so.
  if (positions == Positions::asWritten) {
    TextLineReader reader = TextLineReader::reading(std::move(file));
    parts.untilOtherLayout = true;
    const std::error_code error = scanInput(reader, parts, table, facts);
    file = reader.releaseFile();
    if (error) return fail(ConversionStatus::cannotRead, error);
  }
  std::vector<std::u16string> notes;
  std::vector<std::u16string> faultWarnings;
  // The reading as XML finds the sheared parents itself; its facts, which
  // replace the scan's, count no line out of Blender's layout.
  const bool readsAsXml = facts.otherLayoutLines > 0 || positions == Positions::world;
  if (readsAsXml) {
    XmlFaults faults;
    const std::error_code error =
        readAsXml(*file, positions == Positions::asWritten, positions, table, facts, faults);
    if (error) return fail(ConversionStatus::cannotRead, error);
    notes = xmlReadingNotes(facts, positions);
    faultWarnings = xmlFaultWarnings(faults);
  }
  // The first bytes of the reading that the include is made from.
  const std::string leadingBytes = input.leadingBytes();
  if (!readsAsXml) {
    if (const std::error_code error = findShearedParents(*file, facts)) {
      return fail(ConversionStatus::cannotRead, error);
    }
  }
  file.reset();
  // A file of no bytes is what a failed export leaves behind (Blender with
  // "H3D Extensions" on): its include, a header alone, would replace the
  // last good one.
  if (leadingBytes.empty()) return fail(ConversionStatus::cannotRead, FileError::empty);

  // A chosen file that ends in .inc would otherwise be replaced by its own
  // include file.
  std::error_code sameFileError;
  if (fileSystem.isSameFile(inputPath, conversion.outputPath, sameFileError)) {
    return fail(ConversionStatus::sameFile, std::error_code());
  }
  // Where that cannot be told, the include is not written.
  if (sameFileError) return fail(ConversionStatus::cannotWrite, sameFileError);
  // An include without point-data records declares no shape to show.
  const bool withPreview = preview == Preview::beside && table.pointDataCount() > 0;
  if (preview == Preview::beside) conversion.previewPath = previewPath(inputPath, fileSystem.pathStyle());
  if (withPreview) {
    if (const std::optional<ConversionStatus> refusal = previewRefusal(fileSystem, conversion)) {
      return fail(*refusal, conversion.error);
    }
  }

  // The warnings' pass reads the records on a worker while this thread
  // writes the include from them; the include takes the earlier one's place
  // once both are done, so that a failure of either leaves that one.
  TextLineWriter writer = TextLineWriter::createForWriting(fileSystem, conversion.outputPath);
  std::error_code writeError;
  std::vector<std::u16string> warnings;
  const auto includeAndWarnings = [&](std::size_t i) {
    if (i == 0) {
      writeError = writeIncludeLines(writer, conversion, table, form, parts.pool);
    } else {
      warnings = includeWarnings(table, facts, leadingBytes, conversion.baseName, form);
    }
  };
  if (parts.pool != nullptr) {
    forEachIndex(*parts.pool, 2, includeAndWarnings);
  } else {
    includeAndWarnings(0);
    includeAndWarnings(1);
  }
  if (!writeError && !writer.close()) writeError = writer.error();
  if (writeError) return fail(ConversionStatus::cannotWrite, writeError);
  // What the reading left out comes before what it means for the include.
  warnings.insert(warnings.begin(), faultWarnings.begin(), faultWarnings.end());
  if (withPreview) {
    if (const std::error_code error = writePreviewFile(fileSystem, conversion, table, form)) {
      return fail(ConversionStatus::cannotWritePreview, error);
    }
  } else if (preview == Preview::beside) {
    warnings.push_back(u"no preview scene: the include declares no shape");
  }
  conversion.pointDataCount = table.pointDataCount();
  conversion.notes = std::move(notes);
  conversion.warnings = std::move(warnings);
  return conversion;
}

Conversion ConversionSeries::convert(const std::u16string& inputPath, PointArrayForm form,
                                     Positions positions, Preview preview) {
  const std::u16string output = outputPath(inputPath, fileSystem_.pathStyle());
  for (const Written& earlier : written_) {
    // Where the file system cannot tell, the conversion itself finds out.
    std::error_code unknown;
    if (earlier.outputPath == output || fileSystem_.isSameFile(earlier.outputPath, output, unknown)) {
      Conversion refused;
      refused.status = ConversionStatus::alreadyWritten;
      refused.inputPath = inputPath;
      refused.baseName = baseName(inputPath, fileSystem_.pathStyle());
      refused.outputPath = output;
      refused.earlierInputPath = earlier.inputPath;
      return refused;
    }
  }
  Conversion conversion = convertFile(fileSystem_, inputPath, form, positions, preview);
  if (conversion.converted()) written_.push_back({conversion.outputPath, inputPath});
  return conversion;
}

}  // namespace ostrafel
