#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "include_writer/povray_number.h"
#include "povray_rules/include_facts.h"

namespace ostrafel {
namespace {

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
  std::size_t digitsEnd = name.size();
  while (digitsEnd > end && !isDigit(name[digitsEnd - 1])) --digitsEnd;
  std::size_t digitsStart = digitsEnd;
  while (digitsStart > end && isDigit(name[digitsStart - 1])) --digitsStart;
  return {name.substr(0, end), name.substr(digitsStart, digitsEnd - digitsStart)};
}

// The longest run of digits read as a number; longer ones give no place in a row.
constexpr std::size_t kLongestNumber = 15;

std::int64_t numberOf(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// `name` with its run of digits `digits` replaced by `value`, written with
// at least as many digits.
std::string renumbered(std::string_view name, std::string_view digits, std::int64_t value) {
  std::string text = std::to_string(value);
  if (text.size() < digits.size()) text.insert(0, digits.size() - text.size(), '0');
  const auto at = static_cast<std::size_t>(digits.data() - name.data());
  return std::string(name.substr(0, at)) + text + std::string(name.substr(at + digits.size()));
}

// A run of numbers that follow one another, from `low` to `high`.
struct Run {
  std::int64_t low;
  std::int64_t high;
};

// The points of one stem: how many, their numbers as runs, and a name to
// renumber. Numbered in order, as Blender names them, a curve's numbers
// take one run more than they leave gaps, however many points it has.
struct Stem {
  std::int64_t points = 0;
  std::vector<Run> runs;
  std::string_view sampleName;
  std::string_view sampleDigits;

  void addNumber(std::int64_t n) {
    if (!runs.empty()) {
      Run& last = runs.back();
      if (n >= last.low && n <= last.high) return;
      if (n == last.high + 1 || n == last.low - 1) {
        last.low = std::min(last.low, n);
        last.high = std::max(last.high, n);
        return;
      }
    }
    runs.push_back({n, n});
  }
};

// The numbers missing between the lowest and the highest of each stem.
void findGaps(std::map<std::string_view, Stem>& stems, CurveFacts& found) {
  for (auto& [name, stem] : stems) {
    std::vector<Run>& runs = stem.runs;
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.low < b.low; });
    std::int64_t high = runs.empty() ? 0 : runs.front().high;
    for (std::size_t i = 1; i < runs.size(); ++i) {
      for (std::int64_t n = high + 1; n < runs[i].low && found.missingNames.size() < warning_text::kNamedRecords;
           ++n) {
        found.missingNames.push_back(renumbered(stem.sampleName, stem.sampleDigits, n));
      }
      if (runs[i].low > high + 1) found.missing += runs[i].low - high - 1;
      high = std::max(high, runs[i].high);
    }
  }
}

}  // namespace

CurveFacts findCurveFacts(const RecordTable& table) {
  CurveFacts found;
  std::map<std::string_view, Stem> stems;
  double low[3] = {INFINITY, INFINITY, INFINITY};
  double high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const TransformRecord r = table.recordAt(n);
    if (!isPointData(r)) continue;
    const std::string_view name = r.bytes(TransformRecord::kDefName);
    const NameParts parts = namePartsOf(name);
    Stem& stem = stems[parts.stem];
    ++stem.points;
    if (!parts.digits.empty() && parts.digits.size() <= kLongestNumber) {
      stem.addNumber(numberOf(parts.digits));
      stem.sampleName = name;
      stem.sampleDigits = parts.digits;
    }
    const std::optional<double> radius = povrayNumber(r.bytes(TransformRecord::kRadius));
    if (radius && *radius == 0) found.zeroRadius.add(n);
    const TransformRecord::Text axes[3] = {TransformRecord::kX, TransformRecord::kY, TransformRecord::kZ};
    for (int a = 0; a < 3; ++a) {
      const double v = povrayNumber(r.bytes(axes[a])).value_or(0);
      low[a] = std::min(low[a], v);
      high[a] = std::max(high[a], v);
    }
  }
  for (const auto& [name, stem] : stems) {
    if (stem.points >= 2) found.curves.push_back({std::string(name), stem.points});
  }
  findGaps(stems, found);
  if (!stems.empty()) found.span = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  return found;
}

}  // namespace ostrafel
