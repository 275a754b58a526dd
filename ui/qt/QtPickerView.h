#pragma once

#include <QListWidget>
#include <QPointer>
#include <cstdint>

#include "ui/controls/PickerView.h"
#include "ui/qt/QtView.h"

namespace tonvale {

// A picker of one column as a list: the delegate's rows of column 0, the
// selected row highlighted and kept in view. The adapter owns its list until a
// layout takes it, and deletes it when it goes first. main thread
class QtPickerView final : public QtViewOf<PickerView> {
 public:
  QtPickerView();
  ~QtPickerView() override;
  QtPickerView(const QtPickerView&) = delete;
  QtPickerView& operator=(const QtPickerView&) = delete;

  void setDelegate(PickerViewDelegate* delegate) override { delegate_ = delegate; }
  void reloadAllComponents() override;
  void selectRow(int32_t row, int32_t component, bool animated) override;
  int32_t selectedRowInComponent(int32_t component) const override;
  Size sizeThatFits(Size size) const override;
  void setShowsSelectionIndicator(bool /*shows*/) override {}

  QListWidget* list() const { return list_; }
  // The height of a picker's list, the same for every picker.
  static int fittingHeight();

 private:
  QPointer<QListWidget> list_;
  PickerViewDelegate* delegate_ = nullptr;
  int32_t selected_ = 0;
};

}  // namespace tonvale
