#include "base/ValueText.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "base/LeadingNumber.h"

namespace tonvale {
namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes `suffix` (lower case) from the end of `text` in any letter case.
bool stripSuffix(std::string_view& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const size_t start = text.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (lower(text[start + i]) != suffix[i]) return false;
  }
  text.remove_suffix(suffix.size());
  return true;
}

}  // namespace

std::optional<double> readDecimal(std::string_view text) noexcept {
  // The leading number, when it is the whole text: no blank before it (which
  // the leading reading skips), nothing after it.
  if (text.empty() || (text.front() != '+' && text.front() != '-' && text.front() != '.' &&
                       (text.front() < '0' || text.front() > '9'))) {
    return std::nullopt;
  }
  const LeadingNumber number = scanLeadingNumber(text, true);
  if (number.text.empty() || number.text.data() + number.text.size() != text.data() + text.size()) {
    return std::nullopt;
  }
  return finiteValue(number);
}

double LevelText::linearLevel() const noexcept {
  return decibels ? std::pow(10.0, number / 20.0) : number * 0.01;
}

std::optional<LevelText> readLevel(std::string_view text) noexcept {
  LevelText level;
  level.decibels = stripSuffix(text, "dbfs") || stripSuffix(text, "db");
  if (!level.decibels) stripSuffix(text, "%");
  const std::optional<double> number = readDecimal(text);
  if (!number) return std::nullopt;
  level.number = *number;
  return level;
}

std::optional<double> readHertz(std::string_view text) {
  stripSuffix(text, "hz");
  if (!stripSuffix(text, "k")) return readDecimal(text);
  // An exponent of its own and a k would be two exponents.
  if (text.find_first_of("eE") != std::string_view::npos) return std::nullopt;
  return readDecimal(std::string(text) + "e3");
}

}  // namespace tonvale
