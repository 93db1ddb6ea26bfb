#include "include_writer/povray_number.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace ostrafel {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// The value of digits with at most one "." and at most 15 digits in all, as
// the record texts mostly are; nothing for any other text. Such a number is
// an integer below 2^53 over a power of ten up to 10^15, both exact in a
// double, so the one rounding of the division gives the nearest double, the
// value that from_chars gives.
std::optional<double> plainDecimal(std::string_view s) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // 15 digits and a point at most; so no more than 16 digits are summed
  // below, which fit into 64 bits.
  if (s.size() > 16) return std::nullopt;
  std::uint64_t digits = 0;
  std::size_t point = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0';
    if (digit < 10) {
      digits = digits * 10 + digit;
    } else if (s[i] == '.' && point == std::string_view::npos) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  const bool hasPoint = point != std::string_view::npos;
  const std::size_t count = s.size() - (hasPoint ? 1 : 0);
  if (count == 0 || count > 15) return std::nullopt;
  const std::size_t decimals = hasPoint ? s.size() - 1 - point : 0;
  return static_cast<double>(digits) / kPowersOfTen[decimals];
}

}  // namespace

std::optional<double> povrayNumber(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) {
    if (c > 0x7F) return std::nullopt;
    bytes.push_back(static_cast<char>(c));
  }
  return povrayNumber(std::string_view(bytes));
}

std::optional<double> povrayNumber(std::string_view s) {
  std::size_t numberLength = 0;
  return povrayNumber(s, numberLength);
}

// A byte outside ASCII is neither a digit, a point, a sign nor a space, so
// wherever it stands the text is no number: neither the plain decimal nor
// from_chars takes it.
std::optional<double> povrayNumber(std::string_view s, std::size_t& numberLength) {
  numberLength = 0;
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  // POV-Ray takes each sign as a unary operator: "--1" is 1, "-+1" is -1.
  bool negative = false;
  while (!s.empty() && (s.front() == '-' || s.front() == '+' || isSpace(s.front()))) {
    if (s.front() == '-') negative = !negative;
    s.remove_prefix(1);
  }
  // from_chars would also take "inf" and "nan", which POV-Ray reads as names.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return std::nullopt;
  if (const std::optional<double> plain = plainDecimal(s)) {
    numberLength = s.size();
    return negative ? -*plain : *plain;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc()) return std::nullopt;
  const std::string_view read(s.data(), static_cast<std::size_t>(end - s.data()));
  std::string_view rest = s.substr(read.size());
  // POV-Ray reads "1.5e-" as 1.5; from_chars stops before such an exponent.
  if (read.find_first_of("eE") == std::string_view::npos && !rest.empty() &&
      (rest.front() == 'e' || rest.front() == 'E')) {
    rest.remove_prefix(1);
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
  }
  if (!rest.empty()) return std::nullopt;
  numberLength = s.size();
  return negative ? -value : value;
}

}  // namespace ostrafel
