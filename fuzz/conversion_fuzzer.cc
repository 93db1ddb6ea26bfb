// The whole conversion, input bytes to include bytes, through ConversionRun
// on a file system held in memory, with a file name and a fault that the
// input chooses. The include must have the promised layout (CR LF line ends,
// number characters only in values, counts that agree with the points); the
// run writes nothing but outputPath, and a run that fails leaves every file
// as it was and says so.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/include_checks.h"
#include "testing/reference/plain_include.h"
#include "testing/reference/reference_model.h"
#include "xml/transform_reading.h"
#include "fuzz/varying_reads.h"
#include "run/conversion_run.h"
#include "run/file_names.h"
#include "scan/transform_scanner.h"
#include "scan/text_ops.h"
#include "testing/doubles/memory_file_system.h"
#include "text/code_page.h"
#include "files/decoding_file_system.h"
#include "textio/text_line_reader.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// A memory file system that counts the paths opened or created other than
// the chosen file and its include, as they come.
class WatchedFileSystem : public ostrafel::VaryingReadFileSystem {
 public:
  WatchedFileSystem(const std::u16string& input, const std::u16string& output)
      : input_(input), output_(output) {}
  int strayOpens = 0;    // opened for reading, not the chosen file
  int created = 0;       // every path created
  int strayCreates = 0;  // created, not outputPath
  std::unique_ptr<ostrafel::InputFile> openForReading(const std::u16string& path,
                                                      std::error_code& error) override {
    if (path != input_) ++strayOpens;
    return VaryingReadFileSystem::openForReading(path, error);
  }
  std::unique_ptr<ostrafel::OutputFile> createReplacement(const std::u16string& path,
                                                          std::error_code& error) override {
    ++created;
    if (path != output_) ++strayCreates;
    return MemoryFileSystem::createReplacement(path, error);
  }

 private:
  const std::u16string& input_;
  const std::u16string& output_;
};

// Chosen paths: plain names, names that are no POV-Ray identifiers, names
// outside ASCII and outside the code page, control characters, names too
// short for a base name, and a chosen include file.
const std::u16string kPaths[] = {
    u"/home/user/curve.x3d",
    u"C:\\Models\\my-scene.X3D",
    u"/d/2023 curve.x3d",
    u"/d/arm.left.x3d",
    u"/d/kurv\u00e9.x3d",
    u"/d/\u043a\u0440\u0438\u0432\u0430\u044f.x3d",
    u"/d/\U0001F600 smile.x3d",
    u"/d/a\rb\n#fopen.x3d",
    u"/d/.x3d",
    u"/d/a.x",
    u"/d/scene.inc",
};

// The bytes that the header's first line must hold for `baseName`: its code
// page bytes, each control character as "_".
std::string headerName(std::u16string baseName) {
  for (char16_t& c : baseName) {
    if (c < 0x20) c = u'_';
  }
  std::string bytes;
  ostrafel::encodeAnsi(baseName, bytes);
  return bytes;
}

// The text that the conversion reads from `input`: its bytes, or, for an
// input that begins as gzip data does, what they decompress to; nullopt for
// damaged gzip data, which the conversion must refuse to read.
std::optional<std::string> textOf(const std::u16string& path, const std::string& input) {
  ostrafel::MemoryFileSystem plain;
  plain.files[path] = input;
  ostrafel::DecodingFileSystem decoding(plain);
  std::error_code error;
  const auto file = decoding.openForReading(path, error);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[64 * 1024];
  while (const std::size_t n = file->read(buffer, sizeof buffer, error)) text.append(buffer, n);
  if (error) return std::nullopt;
  return text;
}

// Whether the conversion reads `text` as XML (the scan sees lines out of
// Blender's layout), and if so, the records of that reading.
bool readAsXml(const std::string& text, ostrafel::RecordTable& xmlTable) {
  ostrafel::MemoryFileSystem plainFs;
  plainFs.files[u"in.x3d"] = text;
  ostrafel::TextLineReader reader = ostrafel::TextLineReader::openForReading(plainFs, u"in.x3d");
  ostrafel::RecordTable table;
  ostrafel::ScanFacts facts;
  ostrafel::scan(reader, table, facts);
  if (facts.otherLayoutLines == 0) return false;
  ostrafel::ScanFacts xmlFacts;
  ostrafel::TransformReading reading(xmlTable, xmlFacts);
  reading.feed(text);
  reading.finish();
  return true;
}

struct Result {
  ostrafel::ConversionStatus status;
  ostrafel::RunMessage message;  // as the dialog run shows it
  bool hasCause;
};

Result convert(WatchedFileSystem& fs, const std::u16string& path) {
  const ostrafel::Conversion conversion = ostrafel::convertFile(fs, path);
  require(fs.openOutputs == 0, "no new file is left open or unfinished");
  require(fs.strayOpens == 0, "only the chosen file is read");
  require(fs.strayCreates == 0, "nothing is written but outputPath");
  return {conversion.status, ostrafel::conversionMessage(conversion),
          static_cast<bool>(conversion.error)};
}

// Whether `text` begins with the pieces, one after the other; `rest` is
// what follows them.
bool beginsWith(std::u16string_view text, std::initializer_list<std::u16string_view> pieces,
                std::u16string_view* rest = nullptr) {
  for (const std::u16string_view piece : pieces) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
  }
  if (rest != nullptr) *rest = text;
  return true;
}

// The dialog run's failure message: what failed (`doing` and the path),
// then the cause on a line of its own.
bool failureSays(const Result& result, std::u16string_view doing, std::u16string_view path) {
  std::u16string_view cause;
  return result.message.title == ostrafel::kInfoTitle && result.hasCause &&
         beginsWith(result.message.text, {doing, path, u"\r"}, &cause) && !cause.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::u16string& path = kPaths[data[0] % std::size(kPaths)];
  // 0-3 none, 4 disk full, 5 commit fails, 6 create fails, 7 unreadable,
  // 8 a read fails, 9 memory runs out while reading
  const int fault = data[1] % 10;
  const bool earlier = data[2] & 1;
  // Whole reads, reads of changing sizes from 1 byte up, or reads of one
  // size around a block.
  constexpr std::size_t kReadSizes[] = {static_cast<std::size_t>(-1), 0, 4095, 4097};
  const std::size_t readChunk = kReadSizes[(data[2] >> 1) % std::size(kReadSizes)];
  const std::string input(reinterpret_cast<const char*>(data + 3), size - 3);
  constexpr ostrafel::PathStyle kStyle = ostrafel::PathStyle::windows;
  const std::u16string output = ostrafel::outputPath(path, kStyle);
  const std::u16string base = ostrafel::baseName(path, kStyle);

  constexpr std::string_view kEarlierInclude = "earlier include\r\n";
  const bool hasEarlier = earlier && output != path;
  const auto prepare = [&](WatchedFileSystem& fs) {
    fs.style = kStyle;
    fs.files[path] = input;
    if (hasEarlier) fs.files[output] = kEarlierInclude;
    fs.varying = readChunk == 0;
    fs.firstSize = data[2] >> 3;
    if (!fs.varying) fs.readChunk = readChunk;
  };

  // Whether `fs` holds exactly the files that prepare gave it.
  const auto unchanged = [&](const WatchedFileSystem& fs) {
    if (fs.files.size() != (hasEarlier ? 2u : 1u)) return false;
    const auto in = fs.files.find(path);
    if (in == fs.files.end() || in->second != input) return false;
    if (!hasEarlier) return true;
    const auto out = fs.files.find(output);
    return out != fs.files.end() && out->second == kEarlierInclude;
  };

  // Without a fault.
  WatchedFileSystem fs(path, output);
  prepare(fs);
  const Result clean = convert(fs, path);
  require(fs.files.at(path) == input, "the input is unchanged");
  // The model reads the text the conversion reads: a compressed input's
  // decompressed bytes. Damaged data is refused before anything else.
  const std::optional<std::string> text = textOf(path, input);
  if (!text) {
    require(clean.status == ostrafel::ConversionStatus::cannotRead, "damaged gzip data is refused");
    require(failureSays(clean, u"cannot read ", path), "the refusal names the chosen file");
    require(unchanged(fs) && fs.created == 0, "a refused run writes nothing");
    return 0;
  }
  // A file of no bytes is what a failed export leaves: refused, the earlier
  // include kept.
  if (text->empty()) {
    require(clean.status == ostrafel::ConversionStatus::cannotRead, "an empty input is refused");
    require(failureSays(clean, u"cannot read ", path), "the refusal names the chosen file");
    require(unchanged(fs) && fs.created == 0, "a refused run writes nothing");
    return 0;
  }
  if (output == path) {
    require(clean.status == ostrafel::ConversionStatus::sameFile, "a chosen include is refused");
    require(clean.message.title == ostrafel::kInfoTitle &&
                clean.message.text == u"cannot write " + output + u" over the chosen file",
            "the refusal says why");
    require(unchanged(fs) && fs.created == 0, "a refused run writes nothing");
    return 0;
  }
  require(clean.status == ostrafel::ConversionStatus::converted, "a readable input converts");
  // The files that prepare gave it, the include in place of any earlier one.
  require(fs.files.size() == 2, "the include is the only new file");
  const std::string& include = fs.files.at(output);
  // A text out of Blender's line layout is read as XML, whose reader has a
  // fuzz target of its own against libexpat: its records stand in for the
  // line model's.
  ostrafel::RecordTable xmlTable;
  const bool asXml = readAsXml(*text, xmlTable);
  ostrafel::ReferenceScan expected = ostrafel::referenceScan(*text);
  if (asXml) {
    expected.pointDataCount = xmlTable.pointDataCount();
    expected.recordCount = xmlTable.recordCount();
  }
  ostrafel::IncludeExpectation layout;
  layout.headerName = headerName(base);
  layout.pointDataCount = expected.pointDataCount;
  layout.recordCount = expected.recordCount;
  const std::string fault_text = ostrafel::includeFault(include, layout);
  if (!fault_text.empty()) {
    std::fprintf(stderr, "include: %s\n", fault_text.c_str());
    require(false, "the include has the promised layout");
  }
  // Byte for byte the include of the straightforward path: the lines read,
  // decoded and searched one by one, the include's lines put together as
  // wide text.
  {
    ostrafel::MemoryFileSystem plainFs;
    plainFs.files[path] = *text;
    ostrafel::TextLineReader reader = ostrafel::TextLineReader::openForReading(plainFs, path);
    ostrafel::RecordTable table;
    ostrafel::ScanFacts factsToo;
    ostrafel::scanLineByLine(reader, table, factsToo);
    require(include == ostrafel::plainInclude(asXml ? xmlTable : table, base),
            "the include of the straightforward path");
  }
  require(clean.message.title == ostrafel::kSummaryTitle, "the summary's title");
  require(beginsWith(clean.message.text, {base, u".inc created \r",
                                          ostrafel::decimalText(expected.pointDataCount), u"  points\r"}),
          "the summary names the file and the point-data count");
  if (fault < 4) return 0;

  // The same run with a fault.
  WatchedFileSystem faulty(path, output);
  prepare(faulty);
  long long limit = -1;
  if (fault == 4) faulty.writeLimit = limit = static_cast<long long>(data[2]) * 97 % (include.size() + 64);
  if (fault == 5) faulty.failCommit = true;
  if (fault == 6) faulty.failCreate = true;
  if (fault == 7) faulty.unreadable.insert(path);
  if (fault == 8) faulty.readLimit = limit = static_cast<long long>(data[2]) * 89 % (input.size() + 64);
  if (fault == 9) faulty.outOfMemoryAt = limit = static_cast<long long>(data[2]) * 83 % (input.size() + 64);
  const Result failed = convert(faulty, path);
  if ((fault == 4 && static_cast<std::size_t>(limit) >= include.size()) ||
      ((fault == 8 || fault == 9) && static_cast<std::size_t>(limit) >= input.size())) {
    require(failed.status == ostrafel::ConversionStatus::converted, "room enough converts");
    require(faulty.files.at(output) == include, "the same include");
    return 0;
  }
  require(unchanged(faulty), "a failed run leaves every file as it was");
  if (fault == 7) {
    require(failed.status == ostrafel::ConversionStatus::cannotOpen,
            "an unreadable input is reported");
    require(failureSays(failed, u"cannot open ", path), "the message names the chosen file");
    require(faulty.created == 0, "nothing is created after a failed open");
  } else if (fault == 8 || fault == 9) {
    require(failed.status == ostrafel::ConversionStatus::cannotRead, "a read error is reported");
    require(failureSays(failed, u"cannot read ", path), "the message names the chosen file");
    require(faulty.created == 0, "nothing is created after a failed read");
  } else {
    require(failed.status == ostrafel::ConversionStatus::cannotWrite,
            "a failed write is reported");
    require(failureSays(failed, u"cannot write ", output), "the message names outputPath");
  }
  return 0;
}
