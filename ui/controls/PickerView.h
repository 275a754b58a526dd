#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/View.h"

namespace tonvale {

class PickerView;

// Answers a picker's columns and rows, and hears the user pick a row: the
// data source and the delegate in one, as the screen is both. main thread
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;

  virtual int32_t numberOfComponentsInPickerView(PickerView* pickerView) = 0;
  virtual int32_t pickerViewNumberOfRowsInComponent(PickerView* pickerView, int32_t component) = 0;
  virtual std::string pickerViewTitleForRow(PickerView* pickerView, int32_t row,
                                            int32_t component) = 0;
  virtual void pickerViewDidSelectRow(PickerView* pickerView, int32_t row, int32_t component) = 0;
};

// A spinning list of rows in one or more columns (components), each with one
// selected row. main thread
class PickerView : public View {
 public:
  virtual void setDelegate(PickerViewDelegate* delegate) = 0;
  // Asks the delegate for every column's rows again.
  virtual void reloadAllComponents() = 0;
  // Moves the selection without telling the delegate: only the user's pick does.
  virtual void selectRow(int32_t row, int32_t component, bool animated) = 0;
  virtual int32_t selectedRowInComponent(int32_t component) const = 0;
  // The size the picker needs, given the room there is.
  virtual Size sizeThatFits(Size size) const = 0;
  virtual void setShowsSelectionIndicator(bool shows) = 0;
};

class MemoryPickerView final : public MemoryView<PickerView> {
 public:
  // The picker's own size, whatever room it is given.
  static constexpr Size kNaturalSize{320.0, 216.0};

  void setDelegate(PickerViewDelegate* delegate) override { delegate_ = delegate; }
  void reloadAllComponents() override;
  void selectRow(int32_t row, int32_t component, bool animated) override;
  int32_t selectedRowInComponent(int32_t component) const override;
  Size sizeThatFits(Size /*size*/) const override { return kNaturalSize; }
  void setShowsSelectionIndicator(bool shows) override { showsSelectionIndicator_ = shows; }

  PickerViewDelegate* delegate() const { return delegate_; }
  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  // The rows the last reload fetched, per column.
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }
  // The title of the selected row of a column; empty when the row is not there.
  std::string selectedTitle(int32_t component = 0) const;
  // The user spins column `component` to `row`; the delegate hears of it.
  void userPicks(int32_t row, int32_t component = 0);

 private:
  PickerViewDelegate* delegate_ = nullptr;
  bool showsSelectionIndicator_ = false;
  std::vector<std::vector<std::string>> rows_;
  std::vector<int32_t> selected_;
};

}  // namespace tonvale
