/*
 * Shows a delegate's rows in a QListWidget and reports the user's choice back.
 * reloadAllComponents() fills the list and must be called again when the rows change. selected_
 * holds the choice apart from the list, so it outlasts a refill and can be set before there are
 * rows.
 */
#include "ui/qt/QtPickerView.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace tonvale {

namespace {
// Rows the list shows at once; the rest scroll.
constexpr int kVisibleRows = 5;

int heightOf(const QListWidget& list) {
  // A font height of 15 and a frame of 1 give (15 + 6) * 5 + 2 = 107 pixels, however many rows
  // there are.
  const int rowHeight = list.fontMetrics().height() + 6;
  return rowHeight * kVisibleRows + 2 * list.frameWidth();
}
}  // namespace

QtPickerView::QtPickerView() : QtViewOf<PickerView>(new QListWidget) {
  list_ = static_cast<QListWidget*>(widget());
  list_->setObjectName(QStringLiteral("sequenceLengthPicker"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  list_->setFixedHeight(static_cast<int>(sizeThatFits(Size{}).height));
  QObject::connect(list_, &QListWidget::currentRowChanged, connections(), [this](int row) {
    // Row -1 means that no row is current, which isn't a choice.
    if (row < 0) return;
    selected_ = row;
    if (delegate_ != nullptr) delegate_->pickerViewDidSelectRow(this, row, 0);
  });
}

QtPickerView::~QtPickerView() {
  delete list_;  // null once a parent has deleted it
}

void QtPickerView::reloadAllComponents() {
  // Clearing the list would otherwise report row changes to the delegate.
  const QSignalBlocker quiet(list_);
  list_->clear();
  if (delegate_ == nullptr || delegate_->numberOfComponentsInPickerView(this) < 1) return;
  const int32_t rows = delegate_->pickerViewNumberOfRowsInComponent(this, 0);
  for (int32_t row = 0; row < rows; ++row) {
    list_->addItem(QString::fromStdString(delegate_->pickerViewTitleForRow(this, row, 0)));
  }
  // With 7 selected and 4 rows, nothing is highlighted and selected_ stays 7.
  if (selected_ < list_->count()) list_->setCurrentRow(selected_);
}

void QtPickerView::selectRow(int32_t row, int32_t component, bool /*animated*/) {
  if (component != 0) return;
  selected_ = row;
  const QSignalBlocker quiet(list_);
  if (row >= 0 && row < list_->count()) {
    list_->setCurrentRow(row);
    list_->scrollToItem(list_->item(row), QAbstractItemView::PositionAtCenter);
  } else {
    list_->setCurrentRow(-1);
  }
}

int32_t QtPickerView::selectedRowInComponent(int32_t component) const {
  return component == 0 ? selected_ : 0;
}

Size QtPickerView::sizeThatFits(Size size) const {
  return Size{size.width > 0.0 ? size.width : list_->sizeHint().width(),
              static_cast<double>(heightOf(*list_))};
}

int QtPickerView::fittingHeight() {
  const QListWidget list;
  return heightOf(list);
}

}  // namespace tonvale
