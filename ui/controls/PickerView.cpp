/*
 * Plays a picker in memory: a reload copies the delegate's titles column by column, while
 * selections are kept apart from them. Because the two are not tied together, a selection can be
 * set before the first reload and outlives later ones. Readers therefore check their bounds
 * instead of relying on a match.
 */
#include "ui/controls/PickerView.h"

#include <cstddef>

namespace tonvale {

void MemoryPickerView::reloadAllComponents() {
  rows_.clear();
  if (delegate_ == nullptr) return;
  const int32_t components = delegate_->numberOfComponentsInPickerView(this);
  for (int32_t component = 0; component < components; ++component) {
    std::vector<std::string>& titles = rows_.emplace_back();
    const int32_t count = delegate_->pickerViewNumberOfRowsInComponent(this, component);
    for (int32_t row = 0; row < count; ++row) {
      titles.push_back(delegate_->pickerViewTitleForRow(this, row, component));
    }
  }
}

void MemoryPickerView::selectRow(int32_t row, int32_t component, bool /*animated*/) {
  if (component < 0) return;
  const auto column = static_cast<size_t>(component);
  // Columns skipped over start at row 0: selecting row 3 in column 2 on a fresh picker leaves {0,
  // 0, 3}.
  if (selected_.size() <= column) selected_.resize(column + 1, 0);
  selected_[column] = row;
}

int32_t MemoryPickerView::selectedRowInComponent(int32_t component) const {
  if (component < 0 || static_cast<size_t>(component) >= selected_.size()) return 0;
  return selected_[static_cast<size_t>(component)];
}

std::string MemoryPickerView::selectedTitle(int32_t component) const {
  if (component < 0 || static_cast<size_t>(component) >= rows_.size()) return {};
  const std::vector<std::string>& titles = rows_[static_cast<size_t>(component)];
  const int32_t row = selectedRowInComponent(component);
  // The selected row may lie past the titles, such as row 5 kept after a reload that fetched only
  // three.
  if (row < 0 || static_cast<size_t>(row) >= titles.size()) return {};
  return titles[static_cast<size_t>(row)];
}

void MemoryPickerView::userPicks(int32_t row, int32_t component) {
  // Stored first, so a delegate that asks for the selected row during the call gets the new one.
  selectRow(row, component, true);
  if (delegate_ != nullptr) delegate_->pickerViewDidSelectRow(this, row, component);
}

}  // namespace tonvale
