#include "povray_rules/include_facts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "include_writer/degenerate_cone.h"
#include "include_writer/point_data_records.h"
#include "include_writer/povray_number.h"
#include "povray_rules/record_names.h"
#include "text/code_page.h"

namespace ostrafel {
namespace {

using namespace warning_text;

// POV-Ray reads a number token of 256 characters or more as "String too
// long" and stops.
constexpr std::size_t kLongestToken = 255;

// One of a record's value texts as POV-Ray reads it: its value, and whether
// POV-Ray takes the text where it expects a number. The record's value
// texts hold only ASCII number characters, so their bytes are read.
struct Value {
  std::optional<double> value;
  bool isNumber = false;
};
Value valueOf(const TransformRecord& record, TransformRecord::Text text) {
  std::size_t length = 0;
  Value v;
  v.value = povrayNumber(record.bytes(text), length);
  v.isNumber = v.value.has_value() && length <= kLongestToken;
  return v;
}

constexpr std::u16string_view kWanted = u"pointdata";

// Whether the outline that a prism draws through the point-data records in
// the plane of x and a second coordinate encloses nothing: every point lies
// on one line (or all at one place). The pass over the records finds the
// point farthest from the first one; `isFlat` then tests the points against
// the line between the two.
class Outline {
 public:
  explicit Outline(TransformRecord::Text second) : second_(second) {}
  TransformRecord::Text second() const { return second_; }

  void add(const std::optional<double>& x, const std::optional<double>& y) {
    if (!x || !y) {
      numbers_ = false;
      return;
    }
    if (!any_) {
      x0_ = *x;
      y0_ = *y;
      any_ = true;
    }
    if ((*x - x0_) * (*x - x0_) + (*y - y0_) * (*y - y0_) > dx_ * dx_ + dy_ * dy_) {
      dx_ = *x - x0_;
      dy_ = *y - y0_;
    }
  }
  // Nothing when a text is no number or no point was added.
  std::optional<bool> isFlat(const RecordTable& table) const {
    if (!numbers_ || !any_) return std::nullopt;
    const double length2 = dx_ * dx_ + dy_ * dy_;
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      const TransformRecord record = table.recordAt(i);
      if (!isPointData(record)) continue;
      const double x = *valueOf(record, TransformRecord::kX).value;
      const double y = *valueOf(record, second_).value;
      // Twice the area of the triangle of the first point, the farthest and
      // this one, against the square of the line's length.
      if (std::fabs((x - x0_) * dy_ - (y - y0_) * dx_) > 1e-9 * length2) return false;
    }
    return true;
  }

 private:
  TransformRecord::Text second_;
  bool numbers_ = true;
  bool any_ = false;
  double x0_ = 0, y0_ = 0, dx_ = 0, dy_ = 0;
};

// A DEF name as namedBefore reads it, a character at a time: where each
// byte is a character (ansiKeepsAscii), from the bytes through a table, so
// that no name is decoded whole; otherwise decoded.
class NameCharacters {
 public:
  explicit NameCharacters(std::string_view bytes) : bytes_(bytes), byteWise_(ansiKeepsAscii()) {
    if (!byteWise_) wide_ = decodeAnsi(bytes_);
  }
  std::size_t size() const { return byteWise_ ? bytes_.size() : wide_.size(); }
  char16_t operator[](std::size_t i) const {
    return byteWise_ ? byteCharacters()[static_cast<unsigned char>(bytes_[i])] : wide_[i];
  }

 private:
  static const std::array<char16_t, 256>& byteCharacters() {
    static const std::array<char16_t, 256> table = [] {
      std::array<char16_t, 256> characters{};
      for (int b = 0; b < 256; ++b) {
        const std::u16string one = decodeAnsi(std::string(1, static_cast<char>(b)));
        characters[static_cast<std::size_t>(b)] = one.size() == 1 ? one[0] : static_cast<char16_t>(b);
      }
      return characters;
    }();
    return table;
  }
  std::string_view bytes_;
  bool byteWise_;
  std::u16string wide_;
};

// Names in the order a person reads them: runs of digits by their value, so
// that "pointData_9" comes before "pointData_10". `Name` gives characters
// with size() and [].
template <typename Name>
bool namedBeforeIn(const Name& a, const Name& b) {
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ai = i;
      std::size_t bj = j;
      while (ai < a.size() && a[ai] == u'0') ++ai;
      while (bj < b.size() && b[bj] == u'0') ++bj;
      std::size_t ae = ai;
      std::size_t be = bj;
      while (ae < a.size() && isDigit(a[ae])) ++ae;
      while (be < b.size() && isDigit(b[be])) ++be;
      if (ae - ai != be - bj) return ae - ai < be - bj;
      for (; ai < ae; ++ai, ++bj) {
        if (a[ai] != b[bj]) return a[ai] < b[bj];
      }
      i = ae;
      j = be;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

bool isAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// namedBefore of two DEF names held as bytes: ASCII bytes stand for
// themselves in every code page (no lead byte among them) and are compared
// as they are; others as the characters of NameCharacters. Names in a row
// mostly differ in their last digits: where each byte is a character of its
// own, the start that the two have in common decides nothing and is passed
// over, up to the run of digits that it may end in.
bool namedBefore(std::string_view a, std::string_view b) {
  if (ansiKeepsAscii()) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same < shorter && a[same] == b[same]) ++same;
    while (same > 0 && a[same - 1] >= '0' && a[same - 1] <= '9') --same;
    a.remove_prefix(same);
    b.remove_prefix(same);
  }
  if (isAscii(a) && isAscii(b)) return namedBeforeIn(a, b);
  return namedBeforeIn(NameCharacters(a), NameCharacters(b));
}

// The pass over the records for the rules that look at each record, and at
// each point-data record beside the one before it.
class RecordPass {
 public:
  RecordPass(const RecordTable& table, const ScanFacts& facts, IncludeFacts& found)
      : table_(table), facts_(facts), found_(found), first_(firstPointData(table)) {}

  void run() {
    const std::vector<RecordPlaces::Marked>& marked = facts_.records.marked();
    std::size_t nextMarked = 0;
    for (std::int64_t i = 1; i <= table_.recordCount(); ++i) {
      const auto place = static_cast<std::size_t>(i - 1);
      while (nextMarked < marked.size() && marked[nextMarked].index < place) ++nextMarked;
      const RecordPlace* withParent =
          nextMarked < marked.size() && marked[nextMarked].index == place ? &marked[nextMarked].place : nullptr;
      passOver(i, withParent);
    }
    // The last point-data record is an end of the lathe, as the first is.
    if (lastNegativeX_ != 0 && lastNegativeX_ == last_) found_.negativeX.dropLast();
    found_.flatZ = outlineZ_.isFlat(table_).value_or(false);
    found_.flatY = outlineY_.isFlat(table_).value_or(false);
    found_.allRadiusOne = found_.pointData >= 2 && allRadiusOne_ && longestStep_ < 1;
    found_.onePlace = found_.pointData >= 2 && onePlace_;
    found_.noCones = table_.recordCount() >= 2 && !coneKept_;
    found_.curve = curve_.finish();
  }

 private:
  void passOver(std::int64_t i, const RecordPlace* withParent) {
    const TransformRecord r = table_.recordAt(i);
    const bool pointData = isPointData(r);
    const Value x = valueOf(r, TransformRecord::kX);
    const Value y = valueOf(r, TransformRecord::kY);
    const Value z = valueOf(r, TransformRecord::kZ);
    const Value radius = valueOf(r, TransformRecord::kRadius);
    if (!(x.isNumber && y.isNumber && z.isNumber && radius.isNumber)) {
      found_.notNumbers.add(i);
      found_.pointDataBad = found_.pointDataBad || pointData;
    }
    noteCone(r, x, y, z);
    const bool negative = radius.value && *radius.value < 0;
    if (!pointData) {
      if (negative) found_.negativeOtherRadius.add(i);
      found_.others.add(i);
      return;
    }
    if (negative) found_.negativeRadius.add(i);
    if (onePlace_) notePlace(x, y, z);
    if (i != first_) {
      if (x.value && *x.value < 0) {
        found_.negativeX.add(i);
        lastNegativeX_ = i;
      }
      if (namedBefore(r.bytes(TransformRecord::kDefName), previousName_)) found_.outOfOrder.add(i);
    }
    last_ = i;
    previousName_ = r.bytes(TransformRecord::kDefName);
    curve_.add(i, r.bytes(TransformRecord::kDefName), {x.value, y.value, z.value}, radius.value);
    outlineZ_.add(x.value, z.value);
    outlineY_.add(x.value, y.value);
    if (allRadiusOne_) stepWithRadiusOne(x, y, z, radius);
    if (withParent != nullptr && withParent->parentLine > 0) found_.nested.add(i);
  }

  // Whether the cone from the record before to this one is kept.
  void noteCone(const TransformRecord& r, const Value& x, const Value& y, const Value& z) {
    if (coneKept_) return;
    const bool numbers = x.value && y.value && z.value;
    const ConeEnd end = numbers ? ConeEnd{true, *x.value, *y.value, *z.value} : ConeEnd{};
    if (previousRecord_) coneKept_ = !isDegenerateCone(*previousRecord_, previousEnd_, r, end);
    previousRecord_ = r;
    previousEnd_ = end;
  }

  // Every point-data record so far at the position of the first.
  void notePlace(const Value& x, const Value& y, const Value& z) {
    if (!(x.value && y.value && z.value)) {
      onePlace_ = false;
      return;
    }
    const std::array<double, 3> point{*x.value, *y.value, *z.value};
    if (!firstPlace_) firstPlace_ = point;
    onePlace_ = point == *firstPlace_;
  }

  // Every radius 1 so far, and the longest step between points.
  void stepWithRadiusOne(const Value& x, const Value& y, const Value& z, const Value& radius) {
    allRadiusOne_ = radius.value && *radius.value == 1 && x.value && y.value && z.value;
    if (!allRadiusOne_) return;
    const std::array<double, 3> point{*x.value, *y.value, *z.value};
    if (previousPoint_) {
      const double dx = point[0] - (*previousPoint_)[0];
      const double dy = point[1] - (*previousPoint_)[1];
      const double dz = point[2] - (*previousPoint_)[2];
      longestStep_ = std::max(longestStep_, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    previousPoint_ = point;
  }

  const RecordTable& table_;
  const ScanFacts& facts_;
  IncludeFacts& found_;
  std::int64_t first_;  // the table's first point-data record
  std::int64_t last_ = 0;  // the last point-data record so far
  std::int64_t lastNegativeX_ = 0;
  std::string_view previousName_;  // of the point-data record before
  Outline outlineZ_{TransformRecord::kZ}, outlineY_{TransformRecord::kY};
  CurveFactsFinder curve_;
  bool allRadiusOne_ = true;
  double longestStep_ = 0;
  std::optional<std::array<double, 3>> previousPoint_;
  bool onePlace_ = true;
  std::optional<std::array<double, 3>> firstPlace_;
  bool coneKept_ = false;
  std::optional<TransformRecord> previousRecord_;  // of the record before, for its cone
  ConeEnd previousEnd_;
};

}  // namespace

bool RecordList::operator==(const RecordList& other) const {
  const auto shown = std::min<std::int64_t>(count, warning_text::kNamedRecords);
  return count == other.count && std::equal(named, named + shown, other.named);
}

bool looksLikeUtf16(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    return true;
  }
  const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 32);
  if (pairs < 2) return false;
  // Little-endian ASCII has its zero in the second byte of each pair.
  for (std::size_t zero = 0; zero < 2; ++zero) {
    bool all = true;
    for (std::size_t i = 0; i < pairs && all; ++i) {
      const unsigned char z = byte(2 * i + zero);
      const unsigned char a = byte(2 * i + 1 - zero);
      all = z == 0 && a != 0 && a < 0x80;
    }
    if (all) return true;
  }
  return false;
}

IncludeFacts findIncludeFacts(const RecordTable& table, const ScanFacts& facts, std::string_view leadingBytes) {
  IncludeFacts found;
  found.utf8Names = namesAreUtf8(table);
  found.utf16 = looksLikeUtf16(leadingBytes);
  if (found.utf16) return found;
  found.pointData = table.pointDataCount();
  if (found.pointData == 0) {
    for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
      const std::string_view name = table.recordAt(i).bytes(TransformRecord::kDefName);
      if (startsWithOtherCase(decodedNameStart(name, kWanted.size(), found.utf8Names))) found.otherCase.add(i);
      if (found.instance == 0 && name.find("pointData") != std::string_view::npos) found.instance = i;
    }
    return found;
  }
  // One pass over the records for every rule and the curve's facts: each
  // value text is read once (a few milliseconds for 30,000 records, under a
  // tenth of a second for a million).
  RecordPass(table, facts, found).run();
  return found;
}

}  // namespace ostrafel
