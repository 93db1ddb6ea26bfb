#include "run/curve_warnings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "include_writer/povray_number.h"
#include "run/warning_texts.h"
#include "textio/code_page.h"

namespace ostrafel {
namespace {

using namespace warning_text;

// The length of the UTF-8 sequence that starts at bytes[i], 0 where none
// starts there (a stray byte, an overlong form, a surrogate, a cut end).
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = byte(i + k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// The characters of the valid UTF-8 sequence of `length` bytes at bytes[i].
void appendUtf8Character(std::string_view bytes, std::size_t i, std::size_t length, std::u16string& out) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[k])); };
  char32_t c = length == 1 ? byte(i) : byte(i) & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '_' || c == '.' || c == '-' || c == ' '; }

// A point's name in the parts that tell its curve and its place: the stem
// (the name less its trailing numbers and separators, so that Blender's
// "pointData" and "pointData_001" share one) and the last run of digits.
struct NameParts {
  std::string_view stem;
  std::string_view digits;  // empty when the name has no number at its end
};
NameParts namePartsOf(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && (isDigit(name[end - 1]) || isSeparator(name[end - 1]))) --end;
  NameParts parts{name.substr(0, end), {}};
  std::size_t digitsEnd = name.size();
  while (digitsEnd > end && !isDigit(name[digitsEnd - 1])) --digitsEnd;
  std::size_t digitsStart = digitsEnd;
  while (digitsStart > end && isDigit(name[digitsStart - 1])) --digitsStart;
  parts.digits = name.substr(digitsStart, digitsEnd - digitsStart);
  return parts;
}

// The longest run of digits read as a number; longer runs are no place in a row.
constexpr std::size_t kLongestNumber = 15;

std::int64_t numberOf(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// `name` with its last run of digits, `digits`, replaced by `value` of at least as many digits.
std::string renumbered(std::string_view name, std::string_view digits, std::int64_t value) {
  std::string text = std::to_string(value);
  if (text.size() < digits.size()) text.insert(0, digits.size() - text.size(), '0');
  const std::size_t at = static_cast<std::size_t>(digits.data() - name.data());
  return std::string(name.substr(0, at)) + text + std::string(name.substr(at + digits.size()));
}

// The points of one stem: how many, their numbers and a name to renumber.
struct Curve {
  std::int64_t points = 0;
  std::vector<std::int64_t> numbers;
  std::string_view sampleName;
  std::string_view sampleDigits;
};

std::u16string shownBytes(std::string_view bytes, bool utf8) {
  return shownName(decodedNameStart(bytes, kLongestShownName + 1, utf8));
}

// "two curves in one file" where two stems hold two points or more each.
void addCurveCount(const std::map<std::string_view, Curve>& curves, bool utf8,
                   std::vector<std::u16string>& warnings) {
  std::u16string list;
  std::int64_t count = 0;
  for (const auto& [stem, curve] : curves) {
    if (curve.points < 2) continue;
    if (static_cast<std::size_t>(count) < kNamedRecords) {
      addNamedRecord(list, u"\"" + shownBytes(stem, utf8) + u"\"",
                     u"(" + plural(curve.points, u"point", u"points") + u")");
    }
    ++count;
  }
  endRecordList(list, std::min<std::int64_t>(count, kNamedRecords), count);
  if (count >= 2) warnings.push_back(severalCurves(count, list));
}

// The numbers missing between the lowest and the highest of each stem.
void addGaps(std::map<std::string_view, Curve>& curves, bool utf8, std::vector<std::u16string>& warnings) {
  std::u16string list;
  std::int64_t missing = 0;
  std::int64_t named = 0;
  for (auto& [stem, curve] : curves) {
    std::vector<std::int64_t>& numbers = curve.numbers;
    if (numbers.size() < 2) continue;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      for (std::int64_t n = numbers[i - 1] + 1; n < numbers[i] && named < static_cast<std::int64_t>(kNamedRecords);
           ++n, ++named) {
        addNamedRecord(list, u"\"" + shownBytes(renumbered(curve.sampleName, curve.sampleDigits, n), utf8) + u"\"",
                       std::u16string());
      }
      missing += numbers[i] - numbers[i - 1] - 1;
    }
  }
  endRecordList(list, named, missing);
  if (missing > 0) warnings.push_back(missingNumbers(list));
}

}  // namespace

bool namesAreUtf8(const RecordTable& table) {
  bool beyondAscii = false;
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const std::string_view name = table.recordAt(n).bytes(TransformRecord::kDefName);
    for (std::size_t i = 0; i < name.size();) {
      const std::size_t length = utf8SequenceAt(name, i);
      if (length == 0) return false;
      beyondAscii = beyondAscii || length > 1;
      i += length;
    }
  }
  return beyondAscii;
}

std::u16string decodedNameStart(std::string_view bytes, std::size_t characters, bool utf8) {
  if (!utf8) return decodeAnsiPrefix(bytes, characters);
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size() && text.size() < characters;) {
    const std::size_t length = std::max<std::size_t>(utf8SequenceAt(bytes, i), 1);
    if (length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      text.push_back(u'\uFFFD');
    } else {
      appendUtf8Character(bytes, i, length, text);
    }
    i += length;
  }
  return text;
}

std::u16string recordNameText(const RecordTable& table, const ScanFacts& facts, std::int64_t n, bool utf8) {
  // "Transform DEF=", a quote and one character more than a warning shows.
  constexpr std::size_t kSource = 14 + 1 + kLongestShownName + 1;
  std::u16string text =
      u"\"" + shownName(decodedNameStart(table.recordAt(n).bytes(TransformRecord::kDefName), kSource, utf8)) + u"\"";
  const std::size_t i = static_cast<std::size_t>(n - 1);
  if (i < facts.records.size()) text += u" (line " + number(facts.records.lineAt(i)) + u")";
  return text;
}

std::vector<std::u16string> curveWarnings(const RecordTable& table, const ScanFacts& facts,
                                          const std::u16string& prefix, bool utf8) {
  std::vector<std::u16string> warnings;
  std::map<std::string_view, Curve> curves;
  std::u16string zeroList;
  std::int64_t zeroCount = 0;
  double low[3] = {INFINITY, INFINITY, INFINITY};
  double high[3] = {-INFINITY, -INFINITY, -INFINITY};
  std::int64_t count = 0;
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const TransformRecord r = table.recordAt(n);
    if (!isPointData(r)) continue;
    ++count;
    const std::string_view name = r.bytes(TransformRecord::kDefName);
    const NameParts parts = namePartsOf(name);
    Curve& curve = curves[parts.stem];
    ++curve.points;
    if (!parts.digits.empty() && parts.digits.size() <= kLongestNumber) {
      curve.numbers.push_back(numberOf(parts.digits));
      curve.sampleName = name;
      curve.sampleDigits = parts.digits;
    }
    const std::optional<double> radius = povrayNumber(r.bytes(TransformRecord::kRadius));
    if (radius && *radius == 0) {
      if (static_cast<std::size_t>(zeroCount) < kNamedRecords) {
        addNamedRecord(zeroList, recordNameText(table, facts, n, utf8), u"\"" + trimmed(r.radiusText()) + u"\"");
      }
      ++zeroCount;
    }
    const TransformRecord::Text axes[3] = {TransformRecord::kX, TransformRecord::kY, TransformRecord::kZ};
    for (int a = 0; a < 3; ++a) {
      const double v = povrayNumber(r.bytes(axes[a])).value_or(0);
      low[a] = std::min(low[a], v);
      high[a] = std::max(high[a], v);
    }
  }

  addCurveCount(curves, utf8, warnings);
  addGaps(curves, utf8, warnings);
  if (count == 1) warnings.push_back(onePointForTheCurve());
  if (zeroCount > 0) {
    endRecordList(zeroList, std::min<std::int64_t>(zeroCount, kNamedRecords), zeroCount);
    warnings.push_back(zeroRadii(prefix, zeroList));
  }
  // A curve so small that the include's grid of 0.001 changes its shape.
  const double span = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  constexpr double kSmallestSpan = 0.1;
  if (count >= 2 && span > 0 && span < kSmallestSpan) warnings.push_back(smallCurve(span));
  return warnings;
}

}  // namespace ostrafel
