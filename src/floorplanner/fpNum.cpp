/*
 * Works on decimal numbers as digit strings, so a length taken from two numbers of a file is
 * rounded only when it becomes a float. Text is parsed into a normal form, without outer zeros and
 * with zero as an empty digit string; comparison and subtraction both rely on that form to find
 * the place of the leading digit. Subtraction lines both operands up on a common range of powers
 * of ten, works digit by digit and converts the result back through text.
 */
#include "floorplanner/fpNum.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

namespace dovrelfp {

// Goes through the shortest text, so 0.1f gives the double 0.1 and not the float's widened binary
// value, 0.10000000149.
double asWritten(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof(buf), v);
  double d = 0.0;
  std::from_chars(buf, res.ptr, d);
  return d;
}

bool parseExactDecimal(std::string_view t, ExactDecimal& out) {
  double check = 0.0;
  std::size_t p = 0;
  // std::from_chars accepts no leading '+'.
  if (p < t.size() && t[p] == '+') ++p;
  const auto res = std::from_chars(t.data() + p, t.data() + t.size(), check);
  // The whole text must be used up, and "inf" and "nan" are turned away here, so the scan below
  // meets only digits, a point and an exponent. Until this check passes, out is left untouched.
  if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(check))
    return false;
  out = ExactDecimal();
  if (p < t.size() && t[p] == '-') {
    out.neg = true;
    ++p;
  }
  auto digit = [&t](std::size_t i) {
    return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) != 0;
  };
  long fraction = 0;
  for (; digit(p); ++p) out.digits.push_back(t[p]);
  if (p < t.size() && t[p] == '.') {
    for (++p; digit(p); ++p, ++fraction) out.digits.push_back(t[p]);
  }
  long e = 0;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    ++p;
    const bool negExp = p < t.size() && t[p] == '-';
    if (p < t.size() && (t[p] == '-' || t[p] == '+')) ++p;
    // A finite double has no exponent near this bound, unless it is 0.
    for (; digit(p); ++p) e = std::min(e * 10 + (t[p] - '0'), 100000000L);
    if (negExp) e = -e;
  }
  const std::size_t first = out.digits.find_first_not_of('0');
  // Resetting also drops the sign, so "-0" and "0" give the same value.
  if (first == std::string::npos) {
    out = ExactDecimal();
    return true;
  }
  const std::size_t last = out.digits.find_last_not_of('0');
  // For "12.50e3" the digits are 1250, fraction is 2 and one trailing zero is cut: exp = 3 - 2 + 1
  // = 2, and 125 * 10^2 is 12500.
  out.exp = e - fraction + static_cast<long>(out.digits.size() - 1 - last);
  out.digits = out.digits.substr(first, last + 1 - first);
  return true;
}

namespace {

// |a| against |b|.
int compareMagnitude(const ExactDecimal& a, const ExactDecimal& b) {
  // Zero has no leading digit, so the place computed below would mean nothing for it.
  if (a.digits.empty() || b.digits.empty())
    return static_cast<int>(!a.digits.empty()) - static_cast<int>(!b.digits.empty());
  // Power of ten of the leading digit.
  const long la = a.exp + static_cast<long>(a.digits.size()) - 1;
  const long lb = b.exp + static_cast<long>(b.digits.size()) - 1;
  if (la != lb) return la < lb ? -1 : 1;
  const std::size_t n = std::max(a.digits.size(), b.digits.size());
  // The leading digits now share a place, so the shorter string is padded with zeros: 12 against
  // 12.5 compares 120 with 125.
  for (std::size_t i = 0; i < n; ++i) {
    const char da = i < a.digits.size() ? a.digits[i] : '0';
    const char db = i < b.digits.size() ? b.digits[i] : '0';
    if (da != db) return da < db ? -1 : 1;
  }
  return 0;
}

// The digits of |a| from the power of ten `hi` down to `lo`.
std::string aligned(const ExactDecimal& a, long hi, long lo) {
  // The caller must choose hi and lo so that they enclose each digit of a, or the writes below
  // leave the string.
  std::string s(static_cast<std::size_t>(hi - lo + 1), '0');
  const long lead = a.exp + static_cast<long>(a.digits.size()) - 1;
  for (std::size_t i = 0; i < a.digits.size(); ++i)
    s[static_cast<std::size_t>(hi - (lead - static_cast<long>(i)))] = a.digits[i];
  return s;
}

}  // namespace

int compareExact(const ExactDecimal& a, const ExactDecimal& b) {
  const bool na = a.neg && !a.digits.empty(), nb = b.neg && !b.digits.empty();
  if (na != nb) return na ? -1 : 1;
  const int m = compareMagnitude(a, b);
  return na ? -m : m;
}

bool exactDifference(const ExactDecimal& a, const ExactDecimal& b, float& out) {
  // a - b = sign * (|x| - |y|) or sign * (|x| + |y|), |x| not below |y|.
  ExactDecimal nb = b;
  // Turns a - b into a + (-b), so only the signs decide between adding and subtracting digits.
  nb.neg = !b.neg;
  const bool sameSign = (a.neg && !a.digits.empty()) == (nb.neg && !nb.digits.empty()) ||
                        a.digits.empty() || nb.digits.empty();
  // With the larger magnitude first, a subtraction never borrows past the top digit, and the
  // result takes the sign of x.
  const bool swap = compareMagnitude(a, nb) < 0;
  const ExactDecimal& x = swap ? nb : a;
  const ExactDecimal& y = swap ? a : nb;
  if (x.digits.empty()) {
    out = 0.f;
    return true;
  }
  const long lead = x.exp + static_cast<long>(x.digits.size()) - 1;
  const long lo = y.digits.empty() ? x.exp : std::min(x.exp, y.exp);
  const long hi = lead + 1;  // room for a carry
  std::string r = aligned(x, hi, lo);
  if (!y.digits.empty()) {
    const std::string s = aligned(y, hi, lo);
    int carry = 0;
    for (std::size_t i = r.size(); i-- > 0;) {
      // carry serves as the borrow too. For 5.2 - 4.9, r is 052 and s is 049: 2 - 9 gives 3 and a
      // borrow, 5 - 4 - 1 gives 0, leaving 003 with lo = -1, which is 0.3.
      int d = sameSign ? (r[i] - '0') + (s[i] - '0') + carry : (r[i] - '0') - (s[i] - '0') - carry;
      carry = 0;
      if (d >= 10) {
        d -= 10;
        carry = 1;
      } else if (d < 0) {
        d += 10;
        carry = 1;
      }
      r[i] = static_cast<char>('0' + d);
    }
  }
  // Equal magnitudes cancel; returning here keeps a "-0" from coming out.
  if (r.find_first_not_of('0') == std::string::npos) {
    out = 0.f;
    return true;
  }
  const std::string text = (x.neg ? "-" : "") + r + "e" + std::to_string(lo);
  float v = 0.f;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || !std::isfinite(v)) {
    // Below the least float the nearest one is 0; above the largest there
    // is none.
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    if (!(std::fabs(d) < 1.0)) return false;
    v = 0.f;
  }
  out = v;
  return true;
}

}  // namespace dovrelfp
