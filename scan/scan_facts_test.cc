#include "scan/scan_facts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scan/transform_scanner.h"
#include "testing/corpus.h"
#include "testing/doubles/memory_file_system.h"
#include "testing/reference/line_facts.h"

namespace ostrafel {
namespace {

struct Scanned {
  RecordTable table;
  ScanFacts facts;
};

// The single pass: records and facts from one reading.
// `longest`: the longest line that the reader gathers; longer ones come in
// pieces.
Scanned scanOnce(const std::string& bytes, std::size_t readChunk,
                 std::size_t longest = kLongestGatheredLine) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  // The scan on this thread, as `scan` does it.
  ScanParts onThisThread;
  onThisThread.partBytes = static_cast<std::size_t>(-1);
  onThisThread.longestGatheredLine = longest;
  Scanned scanned;
  scanInParts(reader, scanned.table, scanned.facts, onThisThread);
  EXPECT_TRUE(reader.atEnd());
  return scanned;
}

// The two ways of reading a file for the scan in parts: in turn, as a
// compressed file is read, or at offsets, by each thread on its own.
constexpr bool kWays[] = {false, true};
const char* wayName(bool atOffsets) { return atOffsets ? "read at offsets" : "read in turn"; }

// The scan in parts of whole lines, scanned on `parts.threads` threads and
// joined.
Scanned scanInPartsOf(const std::string& bytes, const ScanParts& parts, std::size_t readChunk,
                      bool atOffsets) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  fs.readsAtOffsets = atOffsets;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  Scanned scanned;
  scanInParts(reader, scanned.table, scanned.facts, parts);
  EXPECT_TRUE(reader.atEnd());
  return scanned;
}

ScanParts partsOf(std::size_t partBytes, unsigned threads, std::size_t mostPartBytes = 4096) {
  ScanParts parts;
  parts.partBytes = partBytes;
  parts.mostPartBytes = mostPartBytes;
  parts.threads = threads;
  return parts;
}

// The line-by-line scan of double-byte code pages, collecting the facts in
// the same reading.
Scanned scanOnceLineByLine(const std::string& bytes, std::size_t readChunk) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  Scanned scanned;
  scanLineByLine(reader, scanned.table, scanned.facts);
  EXPECT_TRUE(reader.atEnd());
  return scanned;
}

// The reference: the line-by-line scan, and the facts from a reading of
// their own line by line.
Scanned scanTwiceLineByLine(const std::string& bytes, std::size_t readChunk) {
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  fs.readChunk = readChunk;
  Scanned scanned;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  ScanFacts factsToo;
  scanLineByLine(reader, scanned.table, factsToo);
  TextLineReader again = TextLineReader::openForReading(fs, u"in.x3d");
  collectScanFacts(again, scanned.facts);
  return scanned;
}

void expectSame(const Scanned& actual, const Scanned& expected) {
  ASSERT_EQ(actual.table.recordCount(), expected.table.recordCount());
  EXPECT_EQ(actual.table.pointDataCount(), expected.table.pointDataCount());
  for (std::int64_t n = 1; n <= expected.table.recordCount(); ++n) {
    const TransformRecord& a = actual.table.recordAt(n);
    const TransformRecord& e = expected.table.recordAt(n);
    EXPECT_EQ(a.defName(), e.defName()) << "record " << n;
    EXPECT_EQ(a.xText(), e.xText()) << "record " << n;
    EXPECT_EQ(a.yText(), e.yText()) << "record " << n;
    EXPECT_EQ(a.zText(), e.zText()) << "record " << n;
    EXPECT_EQ(a.positionText(), e.positionText()) << "record " << n;
    EXPECT_EQ(a.radiusText(), e.radiusText()) << "record " << n;
  }
  const ScanFacts& a = actual.facts;
  const ScanFacts& e = expected.facts;
  EXPECT_EQ(a.lines, e.lines);
  EXPECT_EQ(a.transformLines, e.transformLines);
  EXPECT_EQ(a.meshTransformLines, e.meshTransformLines);
  EXPECT_EQ(a.meshPointDataLines, e.meshPointDataLines);
  EXPECT_EQ(a.transformElements, e.transformElements);
  EXPECT_EQ(a.unclosedTransforms, e.unclosedTransforms);
  EXPECT_EQ(a.nestedMeshPointDataLines, e.nestedMeshPointDataLines);
  EXPECT_EQ(a.firstMeshPointDataParentLine, e.firstMeshPointDataParentLine);
  EXPECT_EQ(a.firstMeshPointDataParentRecord, e.firstMeshPointDataParentRecord);
  ASSERT_EQ(a.records.size(), e.records.size());
  for (std::size_t n = 0; n < e.records.size(); ++n) {
    EXPECT_EQ(a.records[n].line, e.records[n].line) << "record " << n + 1;
    EXPECT_EQ(a.records[n].parentLine, e.records[n].parentLine) << "record " << n + 1;
    EXPECT_EQ(a.records[n].parentRecord, e.records[n].parentRecord) << "record " << n + 1;
  }
  // The facts of a record belong to it: as many as the table has.
  EXPECT_EQ(static_cast<std::int64_t>(a.records.size()), actual.table.recordCount());
}

const std::vector<std::size_t> kReadSizes = {1,
                                             2,
                                             3,
                                             7,
                                             64,
                                             4096,
                                             kReadBlockSize - 1,
                                             kReadBlockSize,
                                             kReadBlockSize + 1,
                                             static_cast<std::size_t>(-1)};

TEST(ScanFacts, OnePassGivesTheFactsOfTheSeparateReading) {
  const std::string attributes = "\ntranslation=\"1 2 3\"\nscale=\"4 4 4\"\nrotation=\"0 0 1 0\"\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"no Transform", "a\nb\r\nc\rd"},
      {"a record", "<Transform DEF=\"A_TRANSFORM\"" + attributes + "</Transform>\n"},
      {"nested records",
       "<Scene>\n<Transform DEF=\"A_TRANSFORM\"" + attributes +
           "<Transform DEF=\"B_TRANSFORM\"" + attributes + "</Transform>\n</Transform>\n"},
      {"a record in a mesh Transform",
       "<Transform DEF=\"A_TRANSFORM\"" + attributes + "<Transform DEF=\"A_ifs_TRANSFORM\"\n" +
           "<Transform DEF=\"B_TRANSFORM\"" + attributes + "</Transform>\n</Transform>\n"},
      {"self-closed", "<Transform DEF=\"A_TRANSFORM\" />  \t\n<Transform DEF=\"B_TRANSFORM\"" +
                          attributes + "</Transform>\n"},
      {"mesh with point data", "<Transform DEF=\"pointData_1_ifs_TRANSFORM\">\n</Transform>\n"},
      {"attributes and single quotes on the line",
       "<Transform DEF='A_TRANSFORM' translation='1 2 3' scale='1 1 1'>\n</Transform>"},
      {"Transform without a tag", "Transform DEF=\"X_TRANSFORM\"" + attributes},
      {"closing and opening on one line",
       "<Transform DEF=\"A_TRANSFORM\">\n\n\n\n</Transform><Transform DEF=\"B_TRANSFORM\">\n"},
      {"attribute lines past the end", "\r\n\r\n<Transform DEF=\"A_TRANSFORM\"\n1"},
      {"zero bytes", std::string("\0<Transform DEF=\"A\0_TRANSFORM\"\0\0\0\0", 34)},
      {"CR LF lines", "<Transform DEF=\"A_TRANSFORM\"\r\ntranslation=\"1 2 3\"\r\n\r\n\r\n"
                      "</Transform>\r\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : kReadSizes) {
      SCOPED_TRACE(testing::Message() << c.what << ", reads of " << chunk << " bytes");
      const Scanned expected = scanTwiceLineByLine(c.bytes, chunk);
      expectSame(scanOnce(c.bytes, chunk), expected);
      expectSame(scanOnceLineByLine(c.bytes, chunk), expected);
    }
  }
}

// Line ends on each side of the end of the first read block, and Transform
// lines that the block end cuts anywhere, including inside "Transform" and
// between a CR and its LF.
TEST(ScanFacts, LineEndsAndTransformLinesAcrossTheBlockEnd) {
  const std::vector<std::string> lines = {
      "<Transform DEF=\"A_TRANSFORM\" scale=\"2 2 2\">", "translation=\"1 2 3\"", "scale=\"5 5 5\"",
      "rotation", "<Transform DEF=\"A_ifs_TRANSFORM\">", "</Transform>", "<Transform/>"};
  const std::vector<std::string> ends = {"\n", "\r", "\r\n", std::string(1, '\0')};
  for (std::size_t shift = 0; shift < 48; ++shift) {
    for (const std::string& end : ends) {
      std::string bytes(kReadBlockSize - shift, 'x');
      bytes += end;
      for (int round = 0; round < 3; ++round) {
        for (const std::string& line : lines) bytes += line + end;
      }
      for (std::size_t chunk : {kReadBlockSize, static_cast<std::size_t>(-1)}) {
        SCOPED_TRACE(testing::Message() << "filler " << kReadBlockSize - shift << ", line end "
                                        << static_cast<int>(end[0]) << ", reads of " << chunk);
        expectSame(scanOnce(bytes, chunk), scanTwiceLineByLine(bytes, chunk));
      }
    }
  }
}

// Inputs put together from the pieces that matter, read in pieces of every
// size, so that patterns, CR LF and long lines fall across the ends of reads.
TEST(ScanFacts, RandomInputsGiveTheSameRecordsAndFacts) {
  const std::vector<std::string> pieces = {
      "<Transform DEF=\"", "<Transform", "</Transform>", "Transform DEF=", "Transform", "Trans",
      "form", "ifs", "_ifs_TRANSFORM\"", "pointData_", "_TRANSFORM\"", "\"", "'", "DEF='", " ",
      "\t", "/>", "/> \t", ">", "\n", "\r", "\r\n", std::string(1, '\0'), "translation=\"1 2 3\"",
      "scale=\"0.1 0.1 0.1\"", "-0.5 ", "\xe9\x80", std::string(300, '7'),
      std::string(kReadBlockSize / 3, '8')};
  std::mt19937 random(424242);
  for (int round = 0; round < 100; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 80);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    for (std::size_t chunk : kReadSizes) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", reads of " << chunk << " bytes");
      const Scanned expected = scanTwiceLineByLine(bytes, chunk);
      expectSame(scanOnce(bytes, chunk), expected);
      expectSame(scanOnceLineByLine(bytes, chunk), expected);
    }
  }
}

// The same inputs, with lines longer than a few bytes taken in pieces.
TEST(ScanFacts, RandomInputsWithLinesInPiecesGiveTheSameRecordsAndFacts) {
  const std::vector<std::string> pieces = {
      "<Transform DEF=\"", "<Transform", "</Transform>", "Transform DEF=", "Transform", "Trans",
      "form", "ifs", "_ifs_TRANSFORM\"", "pointData_", "_TRANSFORM\"", "\"", "'", "DEF='", " ",
      "\t", "/>", "/> \t", ">", "\n", "\r", "\r\n", std::string(1, '\0'), "translation=\"1 2 3\"",
      "scale=\"0.1 0.1 0.1\"", "-0.5 ", "\xe9\x80", std::string(30, '7')};
  std::mt19937 random(5150);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{64}}) {
      const Scanned expected = scanTwiceLineByLine(bytes, chunk);
      for (std::size_t longest : {std::size_t{0}, std::size_t{1}, std::size_t{16}, std::size_t{100}}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", reads of " << chunk
                                        << " bytes, lines of more than " << longest << " in pieces");
        expectSame(scanOnce(bytes, chunk, longest), expected);
      }
    }
  }
}

// The attribute lines and the end of a record after a long line.
const std::string kAfterLongLine =
    "translation=\"1.5 -2.25 3\"\nscale=\"0.5 0.5 0.5\"\nrotation=\"0 0 1 0\"\n</Transform>\n";

// A line longer than the reader gathers, in reads of a whole block, with
// each word that the scan and its facts look for cut by the end of the first
// block (where what was gathered goes on in pieces) or of the second (between
// two pieces) at every place in it.
TEST(ScanFacts, LongLinesWithEachWordCutByABlockEnd) {
  const std::vector<std::string> words = {
      "Transform",    "</Transform", "<Transform", "Transform DEF=", "Transform DEF=\"", "ifs",
      "pointData",    "translation=", "scale=",    "DEF='",          "/>"};
  // Before the filler and the word, and after them: a record's line, and a
  // Transform line that is none.
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"\t<Transform DEF=\"pointData_1 ", " _TRANSFORM\""}, {"\t<Group ", " />"}};
  for (const std::string& word : words) {
    for (std::size_t cut = 1; cut < word.size(); ++cut) {
      for (std::size_t blockEnd : {kReadBlockSize, 2 * kReadBlockSize}) {
        for (const auto& [head, tail] : frames) {
          const std::string before = "<Scene>\n<Transform translation=\"1 1 1\">\n";
          std::string bytes = before + head;
          bytes.append(blockEnd - cut - bytes.size(), '7');
          bytes += word + std::string(kReadBlockSize / 2, '8') + tail + "\n" + kAfterLongLine;
          SCOPED_TRACE(testing::Message() << "\"" << word << "\" cut after " << cut << " bytes by the end of block "
                                          << blockEnd / kReadBlockSize << ", line " << head);
          expectSame(scanOnce(bytes, kReadBlockSize), scanTwiceLineByLine(bytes, kReadBlockSize));
        }
      }
    }
  }
}

// Long lines whose line end, a CR LF cut between its bytes among them, lies
// on either side of a block end, each followed by a line that the scan looks
// at.
TEST(ScanFacts, LongLinesEndingAtABlockEnd) {
  const std::vector<std::string> ends = {"\n", "\r", "\r\n", std::string(1, '\0')};
  const std::vector<std::string> lines = {"<Transform DEF=\"pointData_7_TRANSFORM\"",
                                          "<Transform DEF=\"a_ifs_TRANSFORM\"", "<Transform />",
                                          "1 2 3"};
  for (const std::string& end : ends) {
    for (const std::string& line : lines) {
      for (std::size_t shift = 0; shift < 4; ++shift) {
        // The line's last byte lies `shift` bytes before the end of the second
        // block; the first bytes of the line end follow it.
        std::string bytes = line;
        bytes.append(2 * kReadBlockSize - shift - 1 - bytes.size(), '7');
        bytes += "\"" + end + "<Transform DEF=\"pointData_8_TRANSFORM\"" + end;
        bytes += "translation=\"1 2 3\"" + end + "scale=\"4 4 4\"" + end + "r" + end;
        SCOPED_TRACE(testing::Message() << line << ", line end " << static_cast<int>(end[0])
                                        << ", " << shift << " bytes before the block end");
        for (std::size_t chunk : {kReadBlockSize, kReadBlockSize - 1}) {
          expectSame(scanOnce(bytes, chunk), scanTwiceLineByLine(bytes, chunk));
        }
      }
    }
  }
}

// Long lines whose DEF name is cut by the quote or its absence, by a late
// "ifs" or by a late "Transform DEF=", each with the lines after it, in reads
// of several sizes.
TEST(ScanFacts, LongLinesGiveTheDefNameOfTheWholeLine) {
  const std::string filler(kReadBlockSize + 300, '7');
  const std::vector<std::string> lines = {
      "<Transform DEF=\"pointData_1" + filler + "_TRANSFORM\"",
      "<Transform DEF=" + filler + "\"",
      "<Transform DEF=\"" + filler,
      "<Transform DEF=" + filler,
      "<Transform DEF=\"" + filler + "\"",
      filler + "<Transform DEF=\"pointData_2_TRANSFORM\"",
      filler + "<Transform DEF=\"pointData_3_TRANSFORM\" ",
      filler + "Transform DEF=\"",
      filler + "Transform DEF=",
      "<Transform DEF=\"pointData_4" + filler + "ifs_TRANSFORM\"",
      "ifs" + filler + "<Transform DEF=\"pointData_5_TRANSFORM\"",
      "<Transform DEF=\"pointData_6\"" + filler + " translation='1 2 3' DEF='x'",
      "<Transform DEF='pointData_7" + filler + "' scale=\"1\"/>  ",
  };
  for (const std::string& line : lines) {
    for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string("")}) {
      const std::string bytes = "<Transform translation=\"1 1 1\">\n" + line + end + kAfterLongLine;
      for (std::size_t chunk : {std::size_t{4096}, kReadBlockSize - 1, kReadBlockSize,
                                static_cast<std::size_t>(-1)}) {
        SCOPED_TRACE(testing::Message() << line.substr(0, 20) << "..." << line.substr(line.size() - 20)
                                        << ", line end " << end.size() << " bytes, reads of " << chunk);
        const Scanned expected = scanTwiceLineByLine(bytes, chunk);
        expectSame(scanOnce(bytes, chunk), expected);
        expectSame(scanOnce(bytes, chunk, 1000), expected);
      }
    }
  }
}

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The corpus folder beside the sources that the test run names.
std::filesystem::path corpusBesideSource() {
  const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
  return corpusFolder(source == nullptr ? std::filesystem::path() : std::filesystem::path(source));
}

// Calls visit(name, bytes) for each X3D file beside the repository and in
// its examples; the number of files.
template <typename Visit>
int forEachRealFile(Visit visit) {
  const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
  if (source == nullptr) {
    ADD_FAILURE() << "OSTRAFEL_SOURCE_DIR is not set";
    return 0;
  }
  const std::filesystem::path root(source);
  int files = 0;
  for (const std::filesystem::path& folder : {corpusFolder(root), root / "examples"}) {
    if (!std::filesystem::is_directory(folder)) {
      ADD_FAILURE() << "no folder " << folder.string();
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".x3d") continue;
      ++files;
      visit(entry.path().filename().string(), bytesOf(entry.path()));
    }
  }
  return files;
}

// The real files beside the repository and the examples in it.
TEST(ScanFacts, CorpusAndExamplesGiveTheSameRecordsAndFacts) {
  OSTRAFEL_SKIP_WITHOUT_CORPUS(corpusBesideSource());
  const int files = forEachRealFile([](const std::string& name, const std::string& bytes) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{4096}, kReadBlockSize - 1, kReadBlockSize,
                              kReadBlockSize + 1, static_cast<std::size_t>(-1)}) {
      SCOPED_TRACE(testing::Message() << name << ", reads of " << chunk << " bytes");
      const Scanned once = scanOnce(bytes, chunk);
      const Scanned expected = scanTwiceLineByLine(bytes, chunk);
      expectSame(once, expected);
      if (chunk != 1) expectSame(scanOnceLineByLine(bytes, chunk), expected);
      EXPECT_GT(once.facts.lines, 0);
    }
  });
  EXPECT_GT(files, 2);
}

// The scan in parts against the scan of the whole input, on the real files:
// parts of a few bytes split the input at nearly every place it can be
// split; a bound of 256 bytes sends the rest of a file with long lines to
// the calling thread midway.
TEST(ScanInParts, CorpusAndExamplesGiveTheRecordsAndFactsOfOneScan) {
  OSTRAFEL_SKIP_WITHOUT_CORPUS(corpusBesideSource());
  const int files = forEachRealFile([](const std::string& name, const std::string& bytes) {
    const Scanned expected = scanOnce(bytes, static_cast<std::size_t>(-1));
    for (const ScanParts& parts : {partsOf(1, 0), partsOf(100, 3), partsOf(5000, 2, 256),
                                   partsOf(64 * 1024, 4, 1 << 20), ScanParts()}) {
      SCOPED_TRACE(testing::Message() << name << ", parts of " << parts.partBytes << " bytes on "
                                      << parts.threads << " threads");
      for (bool atOffsets : kWays) {
        SCOPED_TRACE(wayName(atOffsets));
        expectSame(scanInPartsOf(bytes, parts, 4096, atOffsets), expected);
      }
    }
  });
  EXPECT_GT(files, 2);
}

// Inputs of the pieces that matter, nested Transforms closed in later parts
// and records of a part held by a Transform opened in an earlier one among
// them, split into parts of every small size.
TEST(ScanInParts, RandomInputsGiveTheRecordsAndFactsOfOneScan) {
  const std::vector<std::string> pieces = {
      "<Transform DEF=\"", "<Transform", "</Transform>", "Transform DEF=", "Transform", "ifs",
      "_ifs_TRANSFORM\"", "pointData_", "_TRANSFORM\"", "\"", "DEF='", " ", "/>", ">", "\n",
      "\n", "\n", "\r", "\r\n", std::string(1, '\0'), "translation=\"1 2 3\"",
      "scale=\"0.1 0.1 0.1\"", "-0.5 ", std::string(40, '7'),
      "<Transform DEF=\"pointData_1_TRANSFORM\"\ntranslation=\"1 2 3\"\nscale=\"2 2 2\"\nr\n"};
  std::mt19937 random(8086);
  // Two threads kept for all rounds: starting them for each of the 12 000
  // scans would take most of the test's time.
  WorkPool pool(2);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
    const Scanned expected = scanOnce(bytes, static_cast<std::size_t>(-1));
    for (std::size_t partBytes : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{13},
                                  std::size_t{40}}) {
      for (unsigned threads : {0u, 2u}) {
        // A bound below some lines' lengths: the rest goes to this thread.
        for (std::size_t most : {std::size_t{16}, std::size_t{4096}}) {
          SCOPED_TRACE(testing::Message() << "round " << round << ", parts of " << partBytes
                                          << " bytes up to " << most << " on " << threads << " threads");
          ScanParts parts = partsOf(partBytes, 0, most);
          if (threads != 0) parts.pool = &pool;
          for (bool atOffsets : kWays) {
            // Threads that read ranges of one or two bytes each pass their
            // turn to join on for every byte: those sizes run on this
            // thread alone.
            if (atOffsets && threads != 0 && partBytes < 5) continue;
            SCOPED_TRACE(wayName(atOffsets));
            expectSame(scanInPartsOf(bytes, parts, 3, atOffsets), expected);
          }
        }
      }
    }
  }
}

// Records at every place around the seams: Blender's layout of nested
// Transforms, with each line end, split into parts whose first bytes fall
// on each byte of a record in turn.
TEST(ScanInParts, RecordsAtEveryPlaceOfTheSeams) {
  WorkPool pool(2);
  const std::vector<std::string> record = {
      "<Transform DEF=\"pointData_7_TRANSFORM\"", "  translation=\"-1.5 2 3\"", "  scale=\"0.5 0.5 0.5\"",
      "  rotation=\"0 0 1 0\">", "  <Transform DEF=\"pointData_7_ifs_TRANSFORM\">",
      "    <Transform DEF=\"inner_TRANSFORM\"", "translation=\"4 5 6\"", "scale=\"1 1 1\"", "x",
      "    </Transform>", "  </Transform>", "</Transform>"};
  for (const std::string& end : std::vector<std::string>{"\n", "\r", "\r\n", std::string(1, '\0')}) {
    std::string bytes = "<Scene>" + end + "<Transform DEF=\"group\">" + end;
    for (int copy = 0; copy < 6; ++copy) {
      for (const std::string& line : record) bytes += line + end;
    }
    bytes += "</Scene>";
    const Scanned expected = scanOnce(bytes, static_cast<std::size_t>(-1));
    ASSERT_EQ(expected.table.recordCount(), 12);
    for (std::size_t partBytes = 1; partBytes < 400; partBytes += 7) {
      SCOPED_TRACE(testing::Message() << "line end " << static_cast<int>(end[0]) << ", parts of "
                                      << partBytes << " bytes");
      for (bool atOffsets : kWays) {
        SCOPED_TRACE(wayName(atOffsets));
        const std::size_t whole = static_cast<std::size_t>(-1);
        // On threads of its own where read in turn (they start one by one);
        // at offsets on this thread alone (their own threads are started in
        // the tests above and below).
        expectSame(scanInPartsOf(bytes, partsOf(partBytes, atOffsets ? 0 : 3), whole, atOffsets), expected);
        // On a pool of the caller's, as it is.
        ScanParts onPool = partsOf(partBytes, 0);
        onPool.pool = &pool;
        expectSame(scanInPartsOf(bytes, onPool, whole, atOffsets), expected);
        EXPECT_EQ(pool.threads(), 2u);
      }
    }
  }
}

// The ranges are scanned a batch at a time: a line too long to judge a
// place to split by (the rest then goes to this thread), and a line that
// runs on over many ranges (they then share one place to split), at every
// range of the first batches, on no thread and on two.
TEST(ScanInParts, LongLinesAtEveryRangeOfTheBatches) {
  WorkPool pool(2);
  const std::string record =
      "<Transform DEF=\"pointData_3_TRANSFORM\"\ntranslation=\"1 2 3\"\nscale=\"1 1 1\"\nx\n</Transform>\n";
  constexpr std::size_t kPart = 64;
  struct Case {
    const char* what;
    std::size_t lineBytes;
    std::size_t most;
  };
  const Case cases[] = {{"a line longer than a part may grow", 300, 128},
                        {"a line over many ranges", 1500, 4096}};
  for (const Case& c : cases) {
    for (std::size_t range = 0; range < 40; ++range) {
      std::string bytes = "<Scene>\n";
      while (bytes.size() < range * kPart) bytes += record;
      bytes += "<Transform DEF=\"long_TRANSFORM\" " + std::string(c.lineBytes, 'x') + "\n";
      while (bytes.size() < (range + 30) * kPart) bytes += record;
      const Scanned expected = scanOnce(bytes, static_cast<std::size_t>(-1));
      for (WorkPool* onPool : {static_cast<WorkPool*>(nullptr), &pool}) {
        SCOPED_TRACE(testing::Message() << c.what << " in range " << range << ", "
                                        << (onPool ? "on two threads" : "on this thread"));
        ScanParts parts = partsOf(kPart, 0, c.most);
        parts.pool = onPool;
        expectSame(scanInPartsOf(bytes, parts, static_cast<std::size_t>(-1), true), expected);
      }
    }
  }
}

// A large file that can be read at offsets is read so by the threads, each
// byte once but for the few lines at each seam that two threads judge.
TEST(ScanInParts, ThreadsReadTheirRangesAtOffsets) {
  std::string bytes = "<Scene>\n";
  for (int i = 0; i < 20000; ++i) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(i) +
             "_TRANSFORM\"\ntranslation=\"1 2 3\"\nscale=\"1 1 1\"\nrotation=\"0 0 1 0\">\n"
             "<Transform DEF=\"pointData_" + std::to_string(i) + "_ifs_TRANSFORM\">\n</Transform>\n</Transform>\n";
  }
  const long long size = static_cast<long long>(bytes.size());
  MemoryFileSystem fs;
  fs.files[u"in.x3d"] = bytes;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
  Scanned scanned;
  scanInParts(reader, scanned.table, scanned.facts, partsOf(64 * 1024, 4, 1 << 20));
  EXPECT_FALSE(reader.error());
  expectSame(scanned, scanOnce(bytes, static_cast<std::size_t>(-1)));
  EXPECT_GT(fs.bytesReadAtOffsets, size - 2 * 64 * 1024);
  EXPECT_LT(fs.bytesRead, size + size / 10);
}

// A read error ends the input as its end would, in parts as in one scan:
// the records before it, and the error to tell the two apart.
TEST(ScanInParts, ReadErrorEndsTheInputAsInOneScan) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(i) +
             "_TRANSFORM\"\ntranslation=\"1 2 3\"\nscale=\"1 1 1\"\nrotation=\"0 0 1 0\">\n</Transform>\n";
  }
  for (long long limit : {0LL, 1LL, 500LL, 4096LL, 9001LL, 15000LL}) {
   for (bool atOffsets : kWays) {
    SCOPED_TRACE(testing::Message() << "reads fail after " << limit << " bytes, " << wayName(atOffsets));
    MemoryFileSystem fs;
    fs.files[u"in.x3d"] = bytes;
    fs.readLimit = limit;
    fs.readChunk = 1000;
    fs.readsAtOffsets = atOffsets;
    Scanned expected, parts;
    TextLineReader one = TextLineReader::openForReading(fs, u"in.x3d");
    scan(one, expected.table, expected.facts);
    TextLineReader inParts = TextLineReader::openForReading(fs, u"in.x3d");
    scanInParts(inParts, parts.table, parts.facts, partsOf(300, 2));
    EXPECT_TRUE(one.error());
    EXPECT_EQ(inParts.error(), one.error());
    expectSame(parts, expected);
   }
  }
}

// Memory that runs out while parts are being scanned reaches the caller as
// std::bad_alloc, after the parts in flight have ended.
TEST(ScanInParts, OutOfMemoryWhileReadingReachesTheCaller) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    bytes += "<Transform DEF=\"pointData_" + std::to_string(i) +
             "_TRANSFORM\"\ntranslation=\"1 2 3\"\nscale=\"1 1 1\"\nrotation=\"0 0 1 0\">\n</Transform>\n";
  }
  for (long long at : {1LL, 2000LL, 20000LL}) {
    for (bool atOffsets : kWays) {
      MemoryFileSystem fs;
      fs.files[u"in.x3d"] = bytes;
      fs.outOfMemoryAt = at;
      fs.readChunk = 500;
      fs.readsAtOffsets = atOffsets;
      TextLineReader reader = TextLineReader::openForReading(fs, u"in.x3d");
      Scanned scanned;
      EXPECT_THROW(scanInParts(reader, scanned.table, scanned.facts, partsOf(300, 3)), std::bad_alloc)
          << "out of memory at " << at << ", " << wayName(atOffsets);
    }
  }
}

// The compact places against a plain vector of them: line numbers with
// steps of every size, across the strides, and the parents of a few.
TEST(RecordPlaces, GiveBackEveryPlace) {
  std::mt19937_64 random(31337);
  for (const std::size_t count : {0, 1, 63, 64, 65, 129, 1000, 5000}) {
    SCOPED_TRACE(testing::Message() << count << " places");
    RecordPlaces places;
    std::vector<RecordPlace> plain;
    std::int64_t line = 0;
    for (std::size_t i = 0; i < count; ++i) {
      RecordPlace place;
      const std::uint64_t steps[] = {1, 4, 127, 128, 16383, 16384, std::uint64_t{1} << 40};
      line += static_cast<std::int64_t>(i % 7 == 0 ? steps[random() % 7] : 1 + random() % 200);
      place.line = line;
      if (random() % 5 == 0) {
        place.parentLine = static_cast<std::int64_t>(random() % 1000);
        place.parentRecord = static_cast<std::int64_t>(random() % 3);
      }
      places.push_back(place);
      plain.push_back(place);
    }
    ASSERT_EQ(places.size(), plain.size());
    EXPECT_EQ(places.empty(), plain.empty());
    std::size_t marked = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const RecordPlace place = places[i];
      ASSERT_EQ(place.line, plain[i].line) << i;
      ASSERT_EQ(places.lineAt(i), plain[i].line) << i;
      EXPECT_EQ(place.parentLine, plain[i].parentLine) << i;
      EXPECT_EQ(place.parentRecord, plain[i].parentRecord) << i;
      if (plain[i].parentLine != 0) {
        ASSERT_LT(marked, places.marked().size());
        EXPECT_EQ(places.marked()[marked].index, i);
        ++marked;
      }
    }
    EXPECT_EQ(marked, places.marked().size());
  }
}

}  // namespace
}  // namespace ostrafel
