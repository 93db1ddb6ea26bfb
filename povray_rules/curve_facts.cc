#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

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

}  // namespace

void CurveFactsFinder::add(std::int64_t n, std::string_view name, const std::optional<double> (&xyz)[3],
                           const std::optional<double>& radius) {
  const NameParts parts = namePartsOf(name);
  // Points of one stem mostly follow each other.
  if (lastStem_ == nullptr || lastStemName_ != parts.stem) {
    lastStem_ = &stems_[parts.stem];
    lastStemName_ = parts.stem;
  }
  Stem& stem = *lastStem_;
  ++stem.points;
  if (!parts.digits.empty() && parts.digits.size() <= kLongestNumber) {
    const std::int64_t number = numberOf(parts.digits);
    Run* run = stem.runs.empty() ? nullptr : &stem.runs.back();
    if (run != nullptr && number >= run->first - 1 && number <= run->last + 1) {
      run->first = std::min(run->first, number);
      run->last = std::max(run->last, number);
    } else {
      stem.runs.push_back({number, number});
    }
    stem.sampleName = name;
    stem.sampleDigits = parts.digits;
  }
  if (radius && *radius == 0) found_.zeroRadius.add(n);
  for (int a = 0; a < 3; ++a) {
    const double v = xyz[a].value_or(0);
    low_[a] = std::min(low_[a], v);
    high_[a] = std::max(high_[a], v);
  }
}

// The numbers missing between the lowest and the highest of each stem: the
// gaps between its runs, once they are sorted and those that meet joined.
void CurveFactsFinder::findGaps() {
  for (auto& [name, stem] : stems_) {
    std::vector<Run>& runs = stem.runs;
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
    std::int64_t covered = runs.empty() ? 0 : runs.front().last;  // every number up to here was seen
    for (std::size_t i = 1; i < runs.size(); ++i) {
      for (std::int64_t n = covered + 1;
           n < runs[i].first && found_.missingNames.size() < warning_text::kNamedRecords; ++n) {
        found_.missingNames.push_back(renumbered(stem.sampleName, stem.sampleDigits, n));
      }
      if (runs[i].first > covered + 1) found_.missing += runs[i].first - covered - 1;
      covered = std::max(covered, runs[i].last);
    }
  }
}

CurveFacts CurveFactsFinder::finish() {
  for (const auto& [name, stem] : stems_) {
    if (stem.points >= 2) found_.curves.push_back({std::string(name), stem.points});
  }
  findGaps();
  if (!stems_.empty()) found_.span = std::max({high_[0] - low_[0], high_[1] - low_[1], high_[2] - low_[2]});
  return std::move(found_);
}

CurveFacts findCurveFacts(const RecordTable& table) {
  CurveFactsFinder finder;
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const TransformRecord r = table.recordAt(n);
    if (!isPointData(r)) continue;
    const std::optional<double> xyz[3] = {povrayNumber(r.bytes(TransformRecord::kX)),
                                          povrayNumber(r.bytes(TransformRecord::kY)),
                                          povrayNumber(r.bytes(TransformRecord::kZ))};
    finder.add(n, r.bytes(TransformRecord::kDefName), xyz, povrayNumber(r.bytes(TransformRecord::kRadius)));
  }
  return finder.finish();
}

}  // namespace ostrafel
