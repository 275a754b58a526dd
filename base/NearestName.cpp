#include "base/NearestName.h"

#include <algorithm>
#include <cstddef>

namespace tonvale {
namespace {

// Edits between two words: insert, delete, replace, or swap two neighbours.
size_t editDistance(const std::string& a, const std::string& b) {
  const size_t rows = a.size() + 1;
  const size_t columns = b.size() + 1;
  std::vector<size_t> d(rows * columns);
  const auto at = [&](size_t i, size_t j) -> size_t& { return d[i * columns + j]; };
  for (size_t i = 0; i < rows; ++i) at(i, 0) = i;
  for (size_t j = 0; j < columns; ++j) at(0, j) = j;
  for (size_t i = 1; i < rows; ++i) {
    for (size_t j = 1; j < columns; ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(rows - 1, columns - 1);
}

}  // namespace

std::string nearestName(const std::string& typed, const std::vector<std::string>& names) {
  // A long option written with one dash.
  std::string dashed = "-" + typed;
  if (std::find(names.begin(), names.end(), dashed) != names.end()) return dashed;
  // Two edits is a typo in a long name, but turns any short name into any other.
  const size_t allowed = std::min<size_t>(2, typed.size() / 3);
  if (allowed == 0) return {};
  std::string nearest;
  size_t best = allowed + 1;
  for (const std::string& name : names) {
    // Lengths further apart than the edits allowed need no table (a word of
    // 100 000 letters would take a large one for each name).
    const size_t apart =
        typed.size() > name.size() ? typed.size() - name.size() : name.size() - typed.size();
    if (apart > allowed) continue;
    const size_t distance = editDistance(typed, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  if (!nearest.empty() || typed.size() < 4) return nearest;
  std::string started;
  for (const std::string& name : names) {
    if (!name.starts_with(typed)) continue;
    if (!started.empty()) return {};
    started = name;
  }
  return started;
}

}  // namespace tonvale
