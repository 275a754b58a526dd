#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/TableView.h"
#include "ui/qt/QtControls.h"
#include "ui/qt/QtView.h"

class QVBoxLayout;

namespace tonvale {

// The frame of one row; it reports a click.
class TableRowFrame final : public QFrame {
 public:
  explicit TableRowFrame(std::function<void()> clicked);
  void setSelected(bool selected, bool highlights);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> clicked_;
};

// A row's cell: its caption, an arrow for the disclosure accessory, and image
// views placed in the content view by their frame.
class QtTableViewCell final : public QtViewOf<TableViewCell> {
 public:
  QtTableViewCell(std::string reuseIdentifier,
                  const std::function<void(QtTableViewCell*)>& clicked);
  ~QtTableViewCell() override;
  QtTableViewCell(const QtTableViewCell&) = delete;
  QtTableViewCell& operator=(const QtTableViewCell&) = delete;

  std::string reuseIdentifier() const override { return reuseIdentifier_; }
  std::string text() const override;
  void setText(std::string text) override;
  int32_t selectionStyle() const override { return selectionStyle_; }
  void setSelectionStyle(int32_t style) override { selectionStyle_ = style; }
  ImageView& addImageView(const Rect& frame, int32_t tag) override;
  ImageView* imageViewWithTag(int32_t tag) override;

  void setAccessoryType(int32_t type);
  void setSelected(bool selected);
  TableRowFrame* frameWidget() const { return frame_; }

 private:
  std::string reuseIdentifier_;
  QPointer<TableRowFrame> frame_;
  QLabel* caption_;
  QLabel* accessory_;
  int32_t selectionStyle_ = kTableViewCellSelectionStyleBlue;
  std::vector<std::pair<int32_t, std::unique_ptr<QtImageView>>> imageViews_;
};

// A table of sections in a container of the layout: each section's header,
// then its rows at the heights the delegate gives; a click selects a row and
// tells the delegate. main thread
class QtTableView final : public QtViewOf<TableView> {
 public:
  explicit QtTableView(QWidget* container);
  ~QtTableView() override;
  QtTableView(const QtTableView&) = delete;
  QtTableView& operator=(const QtTableView&) = delete;

  void setDataSource(TableViewDataSource* dataSource) override { dataSource_ = dataSource; }
  void setDelegate(TableViewDelegate* delegate) override { delegate_ = delegate; }
  void reloadData() override;
  TableViewCell* dequeueReusableCellWithIdentifier(std::string_view identifier) override;
  TableViewCell& makeCell(std::string_view reuseIdentifier) override;
  std::optional<IndexPath> indexPathForSelectedRow() const override { return selected_; }
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated) override;

  // The cell shown at that place at the last reload; null when none.
  QtTableViewCell* shownCell(IndexPath indexPath) const;
  // What a click on the row does.
  void userSelectsRow(IndexPath indexPath);

 private:
  struct ShownRow {
    IndexPath indexPath;
    QtTableViewCell* cell = nullptr;
  };

  void cellClicked(QtTableViewCell* cell);
  void showSelection();

  QVBoxLayout* layout_;
  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<std::unique_ptr<QtTableViewCell>> cells_;
  std::vector<QtTableViewCell*> reusable_;
  std::vector<ShownRow> shown_;
  std::vector<QPointer<QLabel>> headers_;
  std::optional<IndexPath> selected_;
};

}  // namespace tonvale
