/*
 * Tests text for a decimal number by eating it from the front: sign, digits, point, digits,
 * exponent. The helpers shorten the caller's view, so every step starts where the one before
 * stopped.
 */
#include "number_text.h"

namespace velmora::data {

namespace {

// Consumes the digits at the front of `text`; returns how many there were.
std::size_t takeDigits(std::string_view& text) {
  std::size_t count = 0;
  while (count < text.size() && text[count] >= '0' && text[count] <= '9') ++count;
  text.remove_prefix(count);
  return count;
}

bool takeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool IsNumeric(std::string_view text) {
  takeSign(text);
  std::size_t digits = takeDigits(text);
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    digits += takeDigits(text);
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass but "." does not.
  if (digits == 0) return false;
  if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
    text.remove_prefix(1);
    takeSign(text);
    // An exponent needs a digit of its own: "1e" and "1e+" fail.
    if (takeDigits(text) == 0) return false;
  }
  return text.empty();
}

}  // namespace velmora::data
