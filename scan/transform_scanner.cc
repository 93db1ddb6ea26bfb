#include "scan/transform_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "scan/hidden_stretches.h"
#include "scan/line_search.h"
#include "scan/line_words.h"
#include "scan/reads_at_offsets.h"
#include "scan/scan_facts.h"
#include "scan/text_ops.h"
#include "text/byte_search.h"
#include "text/code_page.h"
#include "work_pool/work_pool.h"

namespace ostrafel {
namespace {

constexpr char16_t kTransformDef[] = u"Transform DEF=";
// The part that every line the facts look at holds: rarer in X3D text than
// any of its bytes alone.
constexpr std::string_view kTransformBytes = "Transform";

// The record of an accepted line `line`, in which "Transform DEF=" stands at
// position `p`; its three attribute lines come from `reader`, each decoded
// into `attributeLine`, and those not in Blender's layout are noted.
TransformRecord readRecord(const std::u16string& line, std::int64_t p, TextLineReader& reader,
                           std::u16string& attributeLine, ScanFactCollector& collector) {
  // The line from "Transform DEF=" on, where `p` found it.
  const std::u16string_view fromDef = std::u16string_view(line).substr(static_cast<std::size_t>(p - 1));
  const NameSpan nameSpan = lineRecordName(fromDef);
  const std::u16string defName(fromDef.substr(nameSpan.start, nameSpan.length));

  // The three attribute lines are read whether or not input is left: at the
  // end each one is empty text.
  const auto readLine = [&](std::string_view name) -> const std::u16string& {
    reader.readUndecodedLine();
    if (!blenderAttributeLine(reader.undecodedLine(), name)) collector.noteOtherLayout();
    decodeAnsi(reader.undecodedLine(), attributeLine);
    return attributeLine;
  };
  const AttributeValues translation = attributeValues(readLine("translation"));
  const std::u16string radius = attributeValues(readLine("scale")).first;
  reader.readUndecodedLine();  // the third attribute line plays no part
  return TransformRecord(defName, flipSign(translation.first), translation.second,
                         translation.third, radius);
}

// A line too long to gather, as the reader hands it out: its words, and
// while it may become a record, the bytes from where its DEF name begins, at
// the end of the table's bytes, so that the line's bytes are held once.
// With `untilOtherLayout`, where the scan stops after a line out of
// Blender's layout, only a line that may still be in it keeps any.
class LongLine final : public LinePieces {
 public:
  LongLine(ByteBuffer& bytes, bool untilOtherLayout) : bytes_(bytes), untilOtherLayout_(untilOtherLayout) {}

  void linePiece(std::string_view piece) override {
    const std::uint64_t pieceAt = finder_.length();
    finder_.add(piece);
    if (keepsNothing()) {
      // No record, or none that the scan keeps.
      bytes_.truncate(start_);
      return;
    }
    if (finder_.namedAt() < 0) return;
    const std::uint64_t end = finder_.length();
    // The name begins after the first double quote of the DEF slice, which
    // ends before the line's last byte: a quote counts once a byte follows it.
    // Until then, the slice is kept from "Transform DEF=".
    std::uint64_t from = static_cast<std::uint64_t>(finder_.namedAt());
    if (finder_.quoteAt() >= 0 && static_cast<std::uint64_t>(finder_.quoteAt()) + 1 < end) {
      from = static_cast<std::uint64_t>(finder_.quoteAt()) + 1;
    }
    if (from != from_) {
      bytes_.truncate(start_);
      from_ = keptTo_ = from;
    }
    if (keptTo_ < pieceAt) {
      // "Transform DEF=" began in the pieces before: its first bytes are the
      // last ones kept of them.
      const std::string_view before = finder_.keptBefore();
      bytes_.append(before.substr(static_cast<std::size_t>(keptTo_ - (pieceAt - before.size()))));
      keptTo_ = pieceAt;
    }
    bytes_.append(piece.substr(static_cast<std::size_t>(keptTo_ - pieceAt)));
    keptTo_ = end;
  }

  // The bytes of the line so far.
  std::uint64_t length() const { return finder_.length(); }

  // Ready for the next line, whose kept bytes begin at the end of the
  // table's bytes.
  void clear() {
    finder_ = LineWordsFinder();
    start_ = bytes_.size();
    from_ = keptTo_ = kNone;
  }

  // At the line's end: its words, and for a record the DEF name, from
  // `start` on in the table's bytes, of `nameLength` bytes; for any other
  // line, nothing is left in them.
  LineWords finish(std::size_t& start, std::size_t& nameLength) {
    const LineWords words = finder_.words();
    start = start_;
    nameLength = 0;
    if (!words.accepted() || keepsNothing()) {
      bytes_.truncate(start_);
      return words;
    }
    // The kept bytes begin where the name does.
    const auto namedAt = static_cast<std::uint64_t>(finder_.namedAt());
    const std::uint64_t quote = from_ == namedAt ? std::string_view::npos : from_ - 1 - namedAt;
    const std::uint64_t end = std::max(finder_.lengthBeforeBlanks(), namedAt);
    nameLength = lineRecordName(static_cast<std::size_t>(end - namedAt),
                                static_cast<std::size_t>(quote)).length;
    bytes_.truncate(start_ + nameLength);
    return words;
  }

 private:
  // A mesh transform's line, or one out of Blender's layout where the scan
  // stops after it.
  bool keepsNothing() const { return finder_.mesh() || (untilOtherLayout_ && finder_.outOfLayout()); }

  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  ByteBuffer& bytes_;
  const bool untilOtherLayout_;
  LineWordsFinder finder_;
  std::size_t start_ = 0;
  std::uint64_t from_ = kNone;    // the place in the line of the first byte kept
  std::uint64_t keptTo_ = kNone;  // and of the one after the last
};

// Shows the bytes that `reader` takes to `hidden` and `collector` while it
// lives.
class WatchedBlocks final : public BlockWatcher {
 public:
  WatchedBlocks(TextLineReader& reader, HiddenStretches& hidden, ScanFactCollector& collector)
      : reader_(reader), hidden_(hidden), collector_(collector) {
    reader_.watchBlocks(this);
  }
  ~WatchedBlocks() { reader_.watchBlocks(nullptr); }
  WatchedBlocks(const WatchedBlocks&) = delete;
  WatchedBlocks& operator=(const WatchedBlocks&) = delete;
  void blockRead(std::string_view bytes) override {
    hidden_.blockRead(bytes);
    collector_.noteText(bytes);
  }

 private:
  TextLineReader& reader_;
  HiddenStretches& hidden_;
  ScanFactCollector& collector_;
};

// Whether the line that `reader` read last, of `length` bytes, lies in part
// in a comment or CDATA section.
bool lineHidden(const TextLineReader& reader, std::uint64_t length, HiddenStretches& hidden) {
  return hidden.touches(reader.lineOffset(), reader.lineOffset() + length);
}

// Takes the lines that hold "Transform" where they lie in the read blocks:
// the accepted ones become records, and all of them, with the count of the
// lines passed over, give the facts. `hidden` follows the comments and
// CDATA sections. With `parts.untilOtherLayout`, stops after the first line
// out of Blender's layout.
void scanBlocks(TextLineReader& reader, RecordTable& table, ScanFactCollector& collector,
                HiddenStretches& hidden, const ScanParts& parts) {
  const WatchedBlocks watched(reader, hidden, collector);
  const auto stop = [&] { return parts.untilOtherLayout && collector.otherLayoutSeen(); };
  ByteBuffer& bytes = table.recordBytes();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  // The rest of a record, whose DEF name is in `bytes` from `start` on: its
  // values from the attribute lines that follow.
  const auto closeRecord = [&](std::size_t start) {
    reader.readUndecodedLine();
    appendValueTexts(lineNumberTexts(reader.undecodedLine()), 3, true, bytes, &lengths[TransformRecord::kX]);
    if (!blenderAttributeLine(reader.undecodedLine(), "translation")) collector.noteOtherLayout();
    reader.readUndecodedLine();
    appendValueTexts(lineNumberTexts(reader.undecodedLine(), 1), 1, false, bytes, &lengths[TransformRecord::kRadius]);
    if (!blenderAttributeLine(reader.undecodedLine(), "scale")) collector.noteOtherLayout();
    reader.skipLine();  // the third attribute line plays no part
    for (int i = 0; i < 3; ++i) collector.noteAttributeLine();
    table.closeRecord(start, lengths);
  };
  LongLine longLine(bytes, parts.untilOtherLayout);
  LineSearch search(reader, parts.longestGatheredLine);
  for (;;) {
    longLine.clear();
    const std::int64_t linesBefore = reader.linesRead();
    const LineSearch::FoundLine came = search.readLineWith(kTransformBytes, longLine);
    const bool found = came != LineSearch::FoundLine::none;
    collector.noteLinesWithoutTransform(reader.linesRead() - linesBefore - (found ? 1 : 0));
    if (!found) return;
    if (came == LineSearch::FoundLine::handedToLongLines) {
      std::size_t start = 0;
      LineWords words = longLine.finish(start, lengths[TransformRecord::kDefName]);
      words.hidden = lineHidden(reader, longLine.length(), hidden);
      collector.noteLine(words);
      if (stop()) return bytes.truncate(start);
      if (!words.accepted()) continue;
      collector.noteRecord();
      closeRecord(start);
      if (stop()) return;
      continue;
    }

    const std::string_view line = reader.undecodedLine();
    // One search of the line for the facts and the acceptance both.
    LineWords words = lineWordsOf(line);
    words.hidden = lineHidden(reader, line.size(), hidden);
    collector.noteLine(words);
    if (stop()) return;
    if (!words.accepted()) continue;
    const auto p = static_cast<std::size_t>(words.namedAt);

    // The DEF name is cut from the line's bytes from "Transform DEF=" on
    // where they lie; the line is no longer needed after this.
    const std::size_t start = bytes.size();
    const std::string_view tail = line.substr(p);
    const NameSpan name = lineRecordName(tail);
    bytes.append(tail.data() + name.start, name.length);
    lengths[TransformRecord::kDefName] = name.length;
    collector.noteRecord();
    closeRecord(start);
    if (stop()) return;
  }
}

// The line-by-line scan, noting the facts of each line as it goes.
void scanLines(TextLineReader& reader, RecordTable& table, ScanFactCollector& collector,
               bool untilOtherLayout) {
  HiddenStretches hidden;
  const WatchedBlocks watched(reader, hidden, collector);
  const auto stop = [&] { return untilOtherLayout && collector.otherLayoutSeen(); };
  // Each line decoded in turn, into the same room; the attribute lines too.
  std::u16string line;
  std::u16string attributeLine;
  while (!reader.atEnd() && !stop()) {
    reader.readUndecodedLine();
    LineWords words = lineWordsOf(reader);
    words.hidden = words.transform && lineHidden(reader, reader.undecodedLine().size(), hidden);
    collector.noteLine(words);
    if (stop()) return;
    decodeAnsi(reader.undecodedLine(), line);
    const std::int64_t p = findText(line, kTransformDef);
    if (!opensRecord(p != 0, findText(line, u"ifs") != 0)) continue;
    collector.noteRecord();
    table.addRecord(readRecord(line, p, reader, attributeLine, collector));
    for (int i = 0; i < 3; ++i) collector.noteAttributeLine();
  }
}

// One part of the input, whole lines, scanned on its own.
struct ScannedPart {
  RecordTable table;
  ScanFacts facts;
  ScanFactCollector collector{facts, ScanFactCollector::Part{}};
  // Its comments and CDATA sections, from a start outside any.
  HiddenStretches hidden;
};

// The bytes of a part, whole lines, after the first `lead` bytes of their
// buffer: those are left unused so that the reads into the buffer land where
// the system copies them fastest.
struct PartBytes {
  ByteBuffer buffer;
  std::size_t lead = 0;

  std::size_t size() const { return buffer.size() - lead; }
  std::string_view view() const { return buffer.view(lead, size()); }

  // Reads up to `count` more bytes after these, the file's bytes from
  // `offset` on, and gives how many came. The bytes are first moved, where
  // making room moved them, so that the read lands well.
  std::size_t readMoreAt(const InputFile& file, std::uint64_t offset, std::size_t count,
                         std::error_code& error) {
    buffer.reserveMore(count + 64);
    const std::size_t gap = readAlignmentGap(offset, buffer.data() + buffer.size());
    if (gap != 0) {
      const std::size_t moved = size();
      const std::size_t to = (lead + gap) % 64;
      if (to > lead) buffer.extend(to - lead);
      std::memmove(buffer.data() + to, buffer.data() + lead, moved);
      buffer.truncate(to + moved);
      lead = to;
    }
    const std::size_t had = buffer.size();
    const std::size_t came = readAllAt(file, offset, buffer.extend(count), count, error);
    buffer.truncate(had + came);
    return came;
  }
};

// The bytes that end a line, to the scan in parts.
constexpr std::string_view kLineEndBytes("\n\r\0", 3);

// Where a part that begins at an offset inside the input starts, judged from
// the bytes from that offset on alone (`bytes`, which may begin inside a
// line): the first line start, the fourth after the offset or a later one,
// at which none of the three lines before it could be a record's line, so
// that none of them takes it as an attribute line. The end of the input
// (`atEnd`: no byte follows `bytes`) is such a place too. npos when `bytes`
// do not yet tell; more bytes after them never change an answer.
std::size_t firstCleanLineStart(std::string_view bytes, bool atEnd) {
  constexpr std::size_t npos = std::string_view::npos;
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  // The start of the line after the one that runs on at `from`, whose line
  // end is set at `end`.
  const auto nextLineStart = [&](std::size_t from, std::size_t& end) {
    const auto i = static_cast<std::size_t>(findFirstOf(p + from, p + n, kLineEndBytes) - p);
    end = i;
    if (i == n || (p[i] == '\r' && i + 1 == n)) return atEnd ? n : npos;
    return p[i] == '\r' && p[i + 1] == '\n' ? i + 2 : i + 1;
  };
  std::size_t end = 0;
  std::size_t start = nextLineStart(0, end);
  int clean = 0;  // the whole lines just before `start` that no record takes
  while (start != npos) {
    if (clean >= 3 || (start == n && atEnd)) return start;
    const std::size_t next = nextLineStart(start, end);
    if (next == npos) return npos;
    clean = lineWordsOf(std::string_view(p + start, end - start)).accepted() ? 0 : clean + 1;
    start = next;
  }
  return npos;
}

// Where the part after the one in `bytes` starts, `bytes` beginning at
// offset `at`; reads more with `readMore` as the judgement needs, up to
// `limit` bytes from `at`: a few lines at first (no more than a part of
// `partBytes`), twice as many each time after. npos where there is no such
// place within them. The threads judge each place with the same limit, and
// so agree.
template <typename ReadMore>
std::size_t placeAfter(PartBytes& bytes, std::size_t at, std::size_t limit, std::size_t partBytes,
                       bool& atEnd, const ReadMore& readMore) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t step = std::min<std::size_t>(4096, partBytes);
  for (;;) {
    const std::size_t judged = bytes.size() - at;
    const std::size_t found = firstCleanLineStart(bytes.view().substr(at, limit), atEnd && judged <= limit);
    if (found != npos) return at + found;
    if (atEnd || judged >= limit) return npos;
    readMore(bytes, std::min(step, limit - judged));
    step *= 2;
  }
}

// Read buffers for the ranges being scanned, made as many as are in use at
// once, one a thread at most: a range takes the one given back last, most
// often its own thread's, still in its processor's cache.
class ReadBuffers {
 public:
  PartBytes take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return PartBytes();
    PartBytes bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
  }
  void giveBack(PartBytes bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(bytes));
  }

 private:
  std::mutex mutex_;
  std::vector<PartBytes> spare_;
};

// A range of the input, scanned: the records and facts of the part of its
// bytes that lies between its two places to split.
struct ScannedRange {
  std::optional<ScannedPart> part;   // none where it has no place to start or end
  std::uint64_t start = 0, end = 0;  // the part's offsets in the input
  std::error_code readError;         // the input ends where this struck
};

// Reads the range that begins at offset `from` into `bytes` and scans its
// part into `range`: from the place where a part may start after `from`
// (the input's first byte is one) to the same place after from + partBytes
// (for the `last` range, the input's end), each judged within `most`
// bytes. No part where there is no such place; after a read error, the
// part runs to where it struck, as the input then ends there.
void scanRange(const InputFile& file, std::uint64_t from, bool last, std::size_t partBytes,
               std::size_t most, const ScanParts& parts, PartBytes& bytes, ScannedRange& range) {
  constexpr std::size_t npos = std::string_view::npos;
  bytes.buffer.clear();
  bytes.lead = 0;
  range.part.reset();
  range.readError = std::error_code();
  bool atEnd = false;
  const auto readMore = [&](PartBytes& into, std::size_t count) {
    if (into.readMoreAt(file, from + into.size(), count, range.readError) < count) atEnd = true;
  };
  readMore(bytes, partBytes);
  while (last && !atEnd) readMore(bytes, partBytes);
  const std::size_t startAt = from == 0 ? 0 : placeAfter(bytes, 0, most, partBytes, atEnd, readMore);
  std::size_t endAt = bytes.size();
  if (!last && bytes.size() >= partBytes && startAt != npos) {
    endAt = placeAfter(bytes, partBytes, most, partBytes, atEnd, readMore);
  }
  if (range.readError) endAt = bytes.size();
  if (startAt == npos || endAt == npos || startAt > endAt) return;
  range.start = from + startAt;
  range.end = from + endAt;
  ScannedPart& part = range.part.emplace();
  TextLineReader lines = TextLineReader::overBytes(bytes.view().substr(startAt, endAt - startAt));
  scanBlocks(lines, part.table, part.collector, part.hidden, parts);
}

// How many ranges a batch holds for each thread that scans: enough that
// few threads wait at a batch's end for the last range of it, few enough
// that the ranges held beside the table (this batch and the next one) take
// little memory. With the next batch made while one is joined, three took B
// the time of four with 1.4 MB less at the peak.
constexpr std::size_t kRangesPerThread = 3;

// Where the ranges joined in input order end, and why the joining stopped
// before the input's end, if it did.
struct JoinedRanges {
  std::uint64_t end = 0;
  // A range did not start where the joined ones end, or ended inside a
  // comment or CDATA section (`inside`), in which the next one began.
  bool stopped = false;
  HiddenStretches::Inside inside = HiddenStretches::Inside::nothing;
  bool otherLayout = false;  // the scan came to a line out of Blender's layout
  std::error_code readError;
};

// Reads and scans the `count` ranges of partBytes on the pool's threads and
// this one, a batch at a time, and joins them into `table` and `collector`
// in input order, up to the first range that does not start where the
// joined ones end or that a read error struck.
JoinedRanges joinRanges(const InputFile& file, WorkPool& pool, std::uint64_t count,
                        std::size_t partBytes, std::size_t most, const ScanParts& parts,
                        RecordTable& table, ScanFactCollector& collector) {
  ReadBuffers buffers;
  JoinedRanges joined;
  forEachInOrder<ScannedRange>(
      pool, count, kRangesPerThread * (pool.threads() + 1),
      [&](std::size_t k, ScannedRange& range) {
        PartBytes bytes = buffers.take();
        scanRange(file, k * partBytes, k + 1 == count, partBytes, most, parts, bytes, range);
        buffers.giveBack(std::move(bytes));
      },
      [&](std::size_t, ScannedRange& range) {
        if (range.part && range.start == joined.end) {
          table.append(range.part->table);
          collector.appendPart(range.part->collector);
          joined.end = range.end;
          joined.otherLayout = parts.untilOtherLayout && collector.otherLayoutSeen();
          joined.inside = range.part->hidden.inside();
          joined.stopped = joined.inside != HiddenStretches::Inside::nothing;
        } else {
          joined.stopped = true;
        }
        joined.readError = range.readError;
        return !joined.stopped && !joined.otherLayout && !joined.readError;
      });
  return joined;
}

// The scan of an input of `size` bytes that reads at offsets: cut at fixed
// offsets into ranges of partBytes, each read and scanned by one of the
// pool's threads or this one, from the place where a part may start after
// its first offset to the same place after the next range's first offset.
// Both ranges judge that place from the same bytes, so their parts meet,
// and they are joined in input order. Where the joining stops (a range has
// no place to start within mostPartBytes, or the file changed while it was
// read), the rest of the input, from where the joined ranges end, is
// scanned on this thread. A read error ends the input where it struck.
void scanRanges(TextLineReader& reader, const InputFile& file, RecordTable& table,
                ScanFactCollector& collector, const ScanParts& parts, std::uint64_t size) {
  const std::size_t partBytes = std::max<std::size_t>(parts.partBytes, 1);
  const std::size_t most = std::max(parts.mostPartBytes, partBytes);
  const std::uint64_t count = (size - 1) / partBytes + 1;
  std::optional<WorkPool> ownPool;
  WorkPool* pool = parts.pool;
  if (pool == nullptr) {
    pool = &ownPool.emplace(static_cast<unsigned>(std::min<std::uint64_t>(parts.threads, count - 1)));
  }
  const JoinedRanges joined =
      joinRanges(file, *pool, count, partBytes, most, parts, table, collector);
  if (joined.readError) return reader.endInput(joined.readError);
  if (!joined.stopped || joined.otherLayout) return reader.endInput(std::error_code());
  TextLineReader rest = readerFrom(file, joined.end);
  HiddenStretches hidden(joined.inside);
  scanBlocks(rest, table, collector, hidden, parts);
  reader.endInput(rest.error());
}

}  // namespace

void scanInParts(TextLineReader& reader, RecordTable& table, ScanFacts& facts,
                 const ScanParts& parts) {
  // A file read at offsets is read and scanned on several threads at once;
  // any other input (a compressed file, whose decompression takes the
  // time), one of a single part, and the lines of a double-byte code page
  // are scanned here.
  const std::optional<std::uint64_t> size = reader.sizeHint();
  ScanFactCollector collector(facts);
  // Asked only of an input to split: a compressed file's reads at offsets
  // are told from its first bytes, which asking reads.
  const bool split = ansiKeepsAscii() && size && *size > std::max<std::size_t>(parts.partBytes, 1);
  const InputFile* file = split ? fileAtOffsets(reader) : nullptr;
  if (file != nullptr) {
    scanRanges(reader, *file, table, collector, parts, *size);
  } else if (ansiKeepsAscii()) {
    HiddenStretches hidden;
    scanBlocks(reader, table, collector, hidden, parts);
  } else {
    // Under a double-byte code page ASCII bytes may be parts of other
    // characters: the lines are searched decoded.
    scanLines(reader, table, collector, parts.untilOtherLayout);
  }
  collector.finishText();
}

void scanLineByLine(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  ScanFactCollector collector(facts);
  scanLines(reader, table, collector, false);
  collector.finishText();
}

void scan(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  ScanParts onThisThread;
  onThisThread.partBytes = static_cast<std::size_t>(-1);
  scanInParts(reader, table, facts, onThisThread);
}

}  // namespace ostrafel
