#include "scan/transform_scanner.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <limits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scan/line_words.h"
#include "scan/scan_facts.h"
#include "scan/text_ops.h"
#include "textio/code_page.h"
#include "textio/work_pool.h"

namespace ostrafel {
namespace {

constexpr char16_t kTransformDef[] = u"Transform DEF=";
// The part that every line the facts look at holds: rarer in X3D text than
// any of its bytes alone.
constexpr std::string_view kTransformBytes = "Transform";
// The length of the "_TRANSFORM" tail, cut from the DEF slice by count only.
constexpr std::int64_t kTailLength = 10;

// The record of an accepted line `line`, in which "Transform DEF=" stands at
// position `p`; its three attribute lines come from `reader`, each decoded
// into `attributeLine`, and those not in Blender's layout are noted.
TransformRecord readRecord(const std::u16string& line, std::int64_t p, TextLineReader& reader,
                           std::u16string& attributeLine, ScanFactCollector& collector) {
  // The slice runs from "Transform DEF=" to the next-to-last character of
  // the line, which in the expected layout leaves the closing quote out.
  // (midText(line, p, textLength(line) - p), as a view: "Transform DEF="
  // was found at `p`, so that the slice lies within the line.)
  const std::u16string_view slice =
      std::u16string_view(line).substr(static_cast<std::size_t>(p - 1), line.size() - static_cast<std::size_t>(p));
  const std::int64_t quote = findText(slice, u"\"");
  const std::u16string defName = midText(slice, quote + 1, textLength(slice) - quote - kTailLength);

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

// Where the DEF name lies in `tail`, the bytes of an accepted line from
// "Transform DEF=" to its end: as readRecord cuts it from the slice, the
// tail less its last byte.
std::pair<std::size_t, std::size_t> defNameIn(std::string_view tail) {
  const std::string_view slice = tail.substr(0, tail.size() - 1);
  const std::size_t found = slice.find('"');
  const std::size_t start = found == std::string_view::npos ? 0 : found + 1;
  const std::size_t end = slice.size() > kTailLength ? slice.size() - kTailLength : 0;
  return {start, end > start ? end - start : 0};
}

// A line too long to gather, as the reader hands it out: its words, and
// while it may become a record, the bytes from where its DEF name begins, at
// the end of the table's bytes, so that the line's bytes are held once.
class LongLine final : public LinePieces {
 public:
  explicit LongLine(ByteBuffer& bytes) : bytes_(bytes) {}

  void linePiece(std::string_view piece) override {
    const std::uint64_t pieceAt = finder_.length();
    finder_.add(piece);
    if (finder_.mesh()) {
      // No record: nothing is kept.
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
    if (!words.accepted()) {
      bytes_.truncate(start_);
      return words;
    }
    // As defNameIn cuts it: up to the last byte less the tail's length.
    const auto nameEnd = static_cast<std::int64_t>(finder_.length()) - 1 - kTailLength;
    const auto nameFrom = static_cast<std::int64_t>(from_);
    if (nameEnd > nameFrom) nameLength = static_cast<std::size_t>(nameEnd - nameFrom);
    bytes_.truncate(start_ + nameLength);
    return words;
  }

 private:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  ByteBuffer& bytes_;
  LineWordsFinder finder_;
  std::size_t start_ = 0;
  std::uint64_t from_ = kNone;    // the place in the line of the first byte kept
  std::uint64_t keptTo_ = kNone;  // and of the one after the last
};

// Takes the lines that hold "Transform" where they lie in the read blocks:
// the accepted ones become records, and all of them, with the count of the
// lines passed over, give the facts.
void scanBlocks(TextLineReader& reader, RecordTable& table, ScanFactCollector& collector) {
  ByteBuffer& bytes = table.recordBytes();
  std::array<std::size_t, TransformRecord::kTextCount> lengths{};
  // The rest of a record, whose DEF name is in `bytes` from `start` on: its
  // values from the attribute lines that follow.
  const auto closeRecord = [&](std::size_t start) {
    reader.readUndecodedLine();
    appendAttributeValues(reader.undecodedLine(), 3, true, bytes, &lengths[TransformRecord::kX]);
    if (!blenderAttributeLine(reader.undecodedLine(), "translation")) collector.noteOtherLayout();
    reader.readUndecodedLine();
    appendAttributeValues(reader.undecodedLine(), 1, false, bytes, &lengths[TransformRecord::kRadius]);
    if (!blenderAttributeLine(reader.undecodedLine(), "scale")) collector.noteOtherLayout();
    reader.skipLine();  // the third attribute line plays no part
    for (int i = 0; i < 3; ++i) collector.noteAttributeLine();
    table.closeRecord(start, lengths);
  };
  LongLine longLine(bytes);
  for (;;) {
    longLine.clear();
    const std::int64_t linesBefore = reader.linesRead();
    const TextLineReader::LineCame came = reader.readLineWith(kTransformBytes, longLine);
    const bool surfaced = came != TextLineReader::LineCame::none;
    collector.noteLinesWithoutTransform(reader.linesRead() - linesBefore - (surfaced ? 1 : 0));
    if (!surfaced) return;
    if (came == TextLineReader::LineCame::inPieces) {
      std::size_t start = 0;
      const LineWords words = longLine.finish(start, lengths[TransformRecord::kDefName]);
      collector.noteLine(words);
      if (!words.accepted()) continue;
      collector.noteRecord(words);
      closeRecord(start);
      continue;
    }

    const std::string_view line = reader.undecodedLine();
    // One search of the line for the facts and the acceptance both.
    const LineWords words = lineWordsOf(line);
    collector.noteLine(words);
    if (!words.accepted()) continue;
    const auto p = static_cast<std::size_t>(words.namedAt);

    // The DEF name is cut from the line's bytes from "Transform DEF=" on
    // where they lie; the line is no longer needed after this.
    const std::size_t start = bytes.size();
    const std::string_view tail = line.substr(p);
    const auto [nameStart, nameLength] = defNameIn(tail);
    bytes.append(tail.data() + nameStart, nameLength);
    lengths[TransformRecord::kDefName] = nameLength;
    collector.noteRecord(words);
    closeRecord(start);
  }
}

// The line-by-line scan, noting the facts of each line as it goes.
void scanLines(TextLineReader& reader, RecordTable& table, ScanFactCollector& collector) {
  // Each line decoded in turn, into the same room; the attribute lines too.
  std::u16string line;
  std::u16string attributeLine;
  while (!reader.atEnd()) {
    reader.readUndecodedLine();
    const LineWords words = lineWordsOf(reader);
    collector.noteLine(words);
    decodeAnsi(reader.undecodedLine(), line);
    const std::int64_t p = findText(line, kTransformDef);
    if (!opensRecord(p != 0, findText(line, u"ifs") != 0)) continue;
    collector.noteRecord(words);
    table.addRecord(readRecord(line, p, reader, attributeLine, collector));
    for (int i = 0; i < 3; ++i) collector.noteAttributeLine();
  }
}

bool endsLine(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// One part of the input, whole lines, scanned on its own.
struct ScannedPart {
  RecordTable table;
  ScanFacts facts;
  ScanFactCollector collector{facts, ScanFactCollector::Part{}};
};

// The bytes of a part, whole lines, after the first `lead` bytes of their
// buffer: those are left unused so that the reads into the buffer land where
// the system copies them fastest.
struct PartBytes {
  ByteBuffer buffer;
  std::size_t lead = 0;

  std::size_t size() const { return buffer.size() - lead; }
  std::string_view view() const { return buffer.view(lead, size()); }

  // Reads up to `count` more bytes after these with `read(into, count)`,
  // and gives how many came. The bytes are first moved, where making room
  // moved them, so that the read lands well: `gapAt` gives how far past an
  // address it should land.
  template <typename GapAt, typename Read>
  std::size_t readMore(std::size_t count, const GapAt& gapAt, const Read& read) {
    buffer.reserveMore(count + 64);
    const std::size_t gap = gapAt(buffer.data() + buffer.size());
    if (gap != 0) {
      const std::size_t moved = size();
      const std::size_t to = (lead + gap) % 64;
      if (to > lead) buffer.extend(to - lead);
      std::memmove(buffer.data() + to, buffer.data() + lead, moved);
      buffer.truncate(to + moved);
      lead = to;
    }
    const std::size_t had = buffer.size();
    const std::size_t came = read(buffer.extend(count), count);
    buffer.truncate(had + came);
    return came;
  }
  // The next bytes of the reader's input.
  std::size_t readMoreInTurn(TextLineReader& reader, std::size_t count) {
    return readMore(
        count, [&](const char* at) { return reader.readAlignmentGap(at); },
        [&](char* into, std::size_t n) { return reader.readBytes(into, n); });
  }
  // The bytes of the reader's input from `offset` on.
  std::size_t readMoreAt(const TextLineReader& reader, std::uint64_t offset, std::size_t count,
                         std::error_code& error) {
    return readMore(
        count, [offset](const char* at) { return TextLineReader::readAlignmentGapAt(offset, at); },
        [&](char* into, std::size_t n) { return reader.readAt(offset, into, n, error); });
  }
  // The buffer with the part's bytes at its start.
  ByteBuffer takeBytes() {
    if (lead != 0) {
      const std::size_t moved = size();
      std::memmove(buffer.data(), buffer.data() + lead, moved);
      buffer.truncate(moved);
      lead = 0;
    }
    return std::move(buffer);
  }
};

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
    std::size_t i = from;
    while (i < n && !endsLine(p[i])) ++i;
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

// A part of the input, scanned, handed in to be joined.
struct ScannedPiece {
  std::unique_ptr<ScannedPart> part;  // null where it has no place to start or end
  std::uint64_t start = 0, end = 0;    // its offsets in the input
  std::error_code readError;           // the input ends where this struck
  std::exception_ptr failure;
};

// Joins the scanned parts into the table and the facts in input order. A
// part handed in ahead of its turn waits here, at most `window` of them
// past the next one to join, which bounds their memory; the thread that
// hands in the part whose turn it is joins it and the ones after it that
// are there, so that no thread waits for another's part. A failure, a read
// error, or a part that does not start where the joined ones end (a file
// changed while it was read) stops the joining: no part after it is joined.
class PartJoiner {
 public:
  PartJoiner(RecordTable& table, ScanFactCollector& collector, std::uint64_t start,
             std::uint64_t window)
      : table_(table), collector_(collector), joinedEnd_(start), window_(window) {}

  // Hands in part `number`; every number from 0 on is handed in once.
  void handIn(std::uint64_t number, ScannedPiece piece) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (number != next_) {
      try {
        ahead_.emplace(number, std::move(piece));
      } catch (...) {
        // Kept it cannot be: the joining stops, and no one waits for it.
        if (!failure_) failure_ = std::current_exception();
        stopped_.store(true);
        room_.notify_all();
      }
      return;
    }
    joinInTurn(piece);
    piece = ScannedPiece();
    for (auto it = ahead_.begin(); it != ahead_.end() && it->first == next_; it = ahead_.erase(it)) {
      joinInTurn(it->second);
    }
    if (waitingForRoom_ != 0) room_.notify_all();
  }
  // Waits until part `number` may be scanned ahead of its turn, or the
  // joining stopped.
  void waitForRoom(std::uint64_t number) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waitingForRoom_;
    room_.wait(lock, [&] { return number - std::min(number, next_) < window_ || stopped_.load(); });
    --waitingForRoom_;
  }
  // Whether a part after the next ones is no longer joined.
  bool stopped() const { return stopped_.load(); }

  // Once every part is handed in: where the joined parts end, and why the
  // joining stopped, if it did.
  std::uint64_t joinedEnd() const { return joinedEnd_; }
  std::error_code readError() const { return readError_; }
  std::exception_ptr failure() const { return failure_; }

 private:
  void joinInTurn(ScannedPiece& piece) {
    ++next_;
    if (stopped_.load()) return;
    bool joined = false;
    if (piece.failure) {
      failure_ = piece.failure;
    } else if (piece.part != nullptr && piece.start == joinedEnd_) {
      try {
        table_.append(piece.part->table);
        collector_.appendPart(piece.part->collector);
        joinedEnd_ = piece.end;
        joined = true;
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    // A read error ends the input where it struck, after this part.
    if (piece.readError && !failure_) readError_ = piece.readError;
    if (!joined || piece.readError) stopped_.store(true);
  }

  RecordTable& table_;
  ScanFactCollector& collector_;
  std::mutex mutex_;
  std::condition_variable room_;  // the next part to join moved on
  int waitingForRoom_ = 0;
  std::uint64_t next_ = 0;  // the part whose turn it is
  std::map<std::uint64_t, ScannedPiece> ahead_;
  std::uint64_t joinedEnd_;
  const std::uint64_t window_;
  std::atomic<bool> stopped_{false};
  std::error_code readError_;
  std::exception_ptr failure_;
};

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

// The records and facts of `bytes`, whole lines, scanned on their own.
std::unique_ptr<ScannedPart> scanPart(std::string_view bytes) {
  auto part = std::make_unique<ScannedPart>();
  TextLineReader lines = TextLineReader::overBytes(bytes);
  scanBlocks(lines, part->table, part->collector);
  return part;
}

// The part of the range that begins at offset `from`, read into `bytes`
// (the calling thread's buffer) and scanned: from the place where a part
// may start after `from` to the same place after from + partBytes (for the
// `last` range, the input's end), each judged within `most` bytes. No part
// where there is no such place; after a read error, the part runs to where
// it struck, as the input then ends there.
ScannedPiece scanRange(const TextLineReader& reader, std::uint64_t from, bool last,
                       std::size_t partBytes, std::size_t most, PartBytes& bytes) {
  constexpr std::size_t npos = std::string_view::npos;
  std::error_code error;
  ScannedPiece done;
  try {
    bytes.buffer.clear();
    bytes.lead = 0;
    bool atEnd = false;
    const auto readMore = [&](PartBytes& into, std::size_t count) {
      if (into.readMoreAt(reader, from + into.size(), count, error) < count) atEnd = true;
    };
    readMore(bytes, partBytes);
    while (last && !atEnd) readMore(bytes, partBytes);
    const std::size_t startAt = placeAfter(bytes, 0, most, partBytes, atEnd, readMore);
    std::size_t endAt = bytes.size();
    if (!last && bytes.size() >= partBytes && startAt != npos) {
      endAt = placeAfter(bytes, partBytes, most, partBytes, atEnd, readMore);
    }
    if (error) endAt = bytes.size();
    if (startAt != npos && endAt != npos && startAt <= endAt) {
      done.start = from + startAt;
      done.end = from + endAt;
      done.part = scanPart(bytes.view().substr(startAt, endAt - startAt));
    }
  } catch (...) {
    done.failure = std::current_exception();
  }
  done.readError = error;
  return done;
}

// The scan of an input that reads at offsets, after its first part, `first`,
// was read: the rest is cut at fixed offsets into ranges of partBytes, and
// each range is read and scanned by one of several threads, from the place
// where a part may start after its first offset to the same place after the
// next range's first offset. Both threads judge that place from the same
// bytes, so the parts meet. Each thread reads into a buffer of its own,
// which stays in its processor's cache, and the reads spread over the
// processors. The parts are joined in input order by the threads that
// scanned them. False, with nothing scanned, where the first part has no
// place to end within mostPartBytes; the rest of the input is then scanned
// from where the first part's bytes end, as before.
bool scanRanges(TextLineReader& reader, RecordTable& table, ScanFactCollector& collector,
                const ScanParts& parts, PartBytes& first) {
  constexpr std::size_t npos = std::string_view::npos;
  const std::size_t partBytes = std::max<std::size_t>(parts.partBytes, 1);
  const std::size_t most = std::max(parts.mostPartBytes, partBytes);
  const std::optional<std::uint64_t> size = reader.sizeHint();
  const std::uint64_t base = reader.readOffset() - first.size();  // the input's first byte
  if (!size || *size <= base + partBytes) return false;

  // The first part ends where the second starts, judged from base +
  // partBytes on, read here as the reading went so far. It holds at most
  // `most` bytes: beyond, the rest is scanned as before, in turn.
  bool firstAtEnd = false;
  const std::size_t firstEnd = placeAfter(first, partBytes, most - partBytes, partBytes, firstAtEnd,
                                          [&](PartBytes& bytes, std::size_t count) {
    if (bytes.readMoreInTurn(reader, count) < count) firstAtEnd = true;
  });
  if (firstEnd == npos || reader.error()) return false;

  // The ranges: k from 1 to lastRange reads from base + k * partBytes, the
  // last one to the end of the input.
  const std::uint64_t lastRange = std::max<std::uint64_t>(1, (*size - base - 1) / partBytes);
  std::optional<WorkPool> ownPool;
  WorkPool* pool = parts.pool;
  if (pool == nullptr) {
    pool = &ownPool.emplace(static_cast<unsigned>(std::min<std::uint64_t>(parts.threads, lastRange)));
  }

  PartJoiner joiner(table, collector, base, 2 * std::uint64_t{pool->threads()} + 2);
  std::atomic<std::uint64_t> nextRange{1};

  const auto scanFirst = [&] {
    ScannedPiece done;
    try {
      done.part = scanPart(first.view().substr(0, firstEnd));
      done.start = base;
      done.end = base + firstEnd;
    } catch (...) {
      done.failure = std::current_exception();
    }
    joiner.handIn(0, std::move(done));
  };

  // Takes ranges in turn until none is left; every range taken is handed
  // in, scanned or not, so that the joining goes on past it.
  const auto scanRangesHere = [&] {
    PartBytes bytes;
    for (;;) {
      const std::uint64_t k = nextRange.fetch_add(1);
      if (k > lastRange) return;
      joiner.waitForRoom(k);
      // No part after a failure is joined: its range is not read.
      if (joiner.stopped()) {
        joiner.handIn(k, ScannedPiece());
        continue;
      }
      joiner.handIn(k, scanRange(reader, base + k * partBytes, k == lastRange, partBytes, most, bytes));
    }
  };

  const unsigned tasks = std::max(pool->threads(), 1u);
  std::vector<std::future<void>> running;
  running.reserve(tasks);
  // Posted to a pool of no threads, each runs at once: the first part must
  // be joined before.
  if (pool->threads() == 0) scanFirst();
  // Where posting fails, this thread takes the ranges left, so that the
  // tasks posted end before their locals go.
  std::exception_ptr postFailure;
  try {
    for (unsigned i = 0; i < tasks; ++i) running.push_back(pool->post(scanRangesHere));
  } catch (...) {
    postFailure = std::current_exception();
  }
  if (pool->threads() != 0) scanFirst();
  scanRangesHere();
  for (std::future<void>& done : running) done.get();

  if (postFailure) std::rethrow_exception(postFailure);
  if (joiner.failure()) std::rethrow_exception(joiner.failure());
  if (joiner.readError()) {
    reader.endInput(joiner.readError());
  } else if (joiner.stopped()) {
    // A part with no place to end within mostPartBytes (or a file changed
    // while it was read): the rest, from where the joined parts end, is
    // scanned here.
    TextLineReader rest = TextLineReader::restFrom(reader, joiner.joinedEnd());
    scanBlocks(rest, table, collector);
    reader.endInput(rest.error());
  } else {
    reader.endInput(std::error_code());
  }
  return true;
}

}  // namespace

void scanInParts(TextLineReader& reader, RecordTable& table, ScanFacts& facts,
                 const ScanParts& parts) {
  if (!ansiKeepsAscii()) return scanLineByLine(reader, table, facts);
  const std::size_t partBytes = std::max<std::size_t>(parts.partBytes, 1);
  // The first part, read in turn: its buffer grows from this size as its
  // bytes come, so that a small input takes little more memory than it holds.
  const std::size_t firstRead = static_cast<std::size_t>(
      std::min<std::uint64_t>(64 * 1024, reader.sizeHint().value_or(64 * 1024) + 1));
  PartBytes bytes;
  while (bytes.size() < partBytes) {
    const std::size_t had = bytes.size();
    const std::size_t room = bytes.buffer.capacity() - bytes.buffer.size();
    const std::size_t step = std::min(partBytes - had, std::max({room, had, firstRead}));
    if (bytes.readMoreInTurn(reader, step) < step) {
      // The end of the input, or a read error, which ends it too: all of it
      // in one part, scanned here, where it lies.
      TextLineReader lines = TextLineReader::overBytes(bytes.view());
      return scan(lines, table, facts);
    }
  }
  // A file read at offsets is read and scanned on several threads at once.
  if (reader.readsAtOffsets()) {
    ScanFactCollector collector(facts);
    if (scanRanges(reader, table, collector, parts, bytes)) return;
  }
  // Otherwise (a compressed file, whose decompression takes the time, or a
  // first part with no place to end) the rest is scanned here, in the
  // reader's own blocks, after the bytes read so far.
  reader.putBack(bytes.takeBytes());
  scan(reader, table, facts);
}

void scanLineByLine(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  ScanFactCollector collector(facts);
  scanLines(reader, table, collector);
}

void scan(TextLineReader& reader, RecordTable& table, ScanFacts& facts) {
  if (ansiKeepsAscii()) {
    ScanFactCollector collector(facts);
    scanBlocks(reader, table, collector);
  } else {
    // Under a double-byte code page ASCII bytes may be parts of other
    // characters: the lines are searched decoded.
    scanLineByLine(reader, table, facts);
  }
}

}  // namespace ostrafel
