#pragma once

// Numbers in the host's text inputs (probe scripts, scenario lines), read strictly: the whole word
// is the number, and a number outside the range of the place it goes to is refused. The reasons
// name the word as written ("'5abc' is not a number", "'-5' is out of range (0 to 2147483647)"),
// for the caller to put after FILE:LINE.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace panelhost {

class NumberError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace numbers_detail {
inline std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }
template <typename T>
std::string range_text(T lo, T hi) {
  auto text = [](T v) {
    if constexpr (std::is_floating_point_v<T>) {
      char b[32];
      std::snprintf(b, sizeof b, "%g", v);
      return std::string(b);
    } else {
      return std::to_string(v);
    }
  };
  return " is out of range (" + text(lo) + " to " + text(hi) + ")";
}
}  // namespace numbers_detail

// A whole number: decimal, or hexadecimal after 0x, with an optional sign; within lo..hi.
inline int64_t parse_whole(std::string_view word, int64_t lo, int64_t hi) {
  using numbers_detail::quoted;
  std::string_view digits = word;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (digits.empty() || end != digits.data() + digits.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    throw NumberError(quoted(word) + " is not a whole number");
  // Anything beyond 64 bits is beyond every range here.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  bool fits = ec == std::errc() && (negative ? magnitude <= kLimit : magnitude < kLimit);
  int64_t v = !fits ? 0 : negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  if (!fits || v < lo || v > hi) throw NumberError(quoted(word) + numbers_detail::range_text(lo, hi));
  return v;
}

// A number as C reads it (decimal or hexadecimal, nan, inf and -inf included), the whole word; a
// finite word too large for a double is out of range.
inline double parse_number(std::string_view word) {
  using numbers_detail::quoted;
  std::string text(word);
  if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.find('\0') != std::string::npos)
    throw NumberError(quoted(word) + " is not a number");
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) throw NumberError(quoted(word) + " is not a number");
  if (errno == ERANGE && std::isinf(v)) throw NumberError(quoted(word) + " is out of range (beyond a double)");
  return v;
}

// A finite number within lo..hi.
inline double parse_number(std::string_view word, double lo, double hi) {
  double v = parse_number(word);
  if (!(v >= lo && v <= hi)) throw NumberError(numbers_detail::quoted(word) + numbers_detail::range_text(lo, hi));
  return v;
}

}  // namespace panelhost
