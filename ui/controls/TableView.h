#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/controls/ImageView.h"
#include "ui/controls/View.h"

namespace tonvale {

// A row of a table: its section and its row within the section, from 0.
struct IndexPath {
  int32_t section = 0;
  int32_t row = 0;
};
inline bool operator==(const IndexPath& a, const IndexPath& b) {
  return a.section == b.section && a.row == b.row;
}

// What a row shows at its right edge.
enum TableViewCellAccessoryType : int32_t {
  kTableViewCellAccessoryNone = 0,
  kTableViewCellAccessoryDisclosureIndicator = 1,
};
// How a touched row shows that it is selected.
enum TableViewCellSelectionStyle : int32_t {
  kTableViewCellSelectionStyleNone = 0,
  kTableViewCellSelectionStyleBlue = 1,
};

// One row's view: a caption, or views of its own in its content view. A table
// keeps the cells it made and hands them out again for reuse under their
// identifier. main thread
class TableViewCell : public View {
 public:
  virtual std::string reuseIdentifier() const = 0;
  virtual std::string text() const = 0;
  virtual void setText(std::string text) = 0;
  virtual int32_t selectionStyle() const = 0;
  virtual void setSelectionStyle(int32_t style) = 0;
  // The content view makes and keeps an image view, known by its tag from then on.
  virtual ImageView& addImageView(const Rect& frame, int32_t tag) = 0;
  // The content view's image view of that tag, null when it has none.
  virtual ImageView* imageViewWithTag(int32_t tag) = 0;
};

class TableView;

// Answers a table's sections, rows and cells. main thread
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;

  virtual int32_t numberOfSectionsInTableView(TableView* tableView) = 0;
  virtual int32_t tableViewNumberOfRowsInSection(TableView* tableView, int32_t section) = 0;
  virtual std::string tableViewTitleForHeaderInSection(TableView* tableView, int32_t section) = 0;
  // Null: the row shows no cell.
  virtual TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView,
                                                        IndexPath indexPath) = 0;
};

// Answers a table's row heights and accessories, and hears the user select a
// row. main thread
class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;

  virtual double tableViewHeightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) = 0;
  virtual int32_t tableViewAccessoryTypeForRowWithIndexPath(TableView* tableView,
                                                            IndexPath indexPath) = 0;
  virtual void tableViewDidSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) = 0;
};

// A list of rows in sections. main thread
class TableView : public View {
 public:
  virtual void setDataSource(TableViewDataSource* dataSource) = 0;
  virtual void setDelegate(TableViewDelegate* delegate) = 0;
  // Asks for every row again; the cells shown so far become reusable.
  virtual void reloadData() = 0;
  // A reusable cell made under that identifier, null when there is none.
  virtual TableViewCell* dequeueReusableCellWithIdentifier(std::string_view identifier) = 0;
  // A new cell, kept by the table and reusable under its identifier.
  virtual TableViewCell& makeCell(std::string_view reuseIdentifier) = 0;
  virtual std::optional<IndexPath> indexPathForSelectedRow() const = 0;
  virtual void deselectRowAtIndexPath(IndexPath indexPath, bool animated) = 0;
};

class MemoryTableViewCell final : public MemoryView<TableViewCell> {
 public:
  explicit MemoryTableViewCell(std::string reuseIdentifier)
      : reuseIdentifier_(std::move(reuseIdentifier)) {}

  std::string reuseIdentifier() const override { return reuseIdentifier_; }
  std::string text() const override { return text_; }
  void setText(std::string text) override { text_ = std::move(text); }
  int32_t selectionStyle() const override { return selectionStyle_; }
  void setSelectionStyle(int32_t style) override { selectionStyle_ = style; }
  ImageView& addImageView(const Rect& frame, int32_t tag) override;
  ImageView* imageViewWithTag(int32_t tag) override;

  size_t imageViewCount() const { return imageViews_.size(); }

 private:
  std::string reuseIdentifier_;
  std::string text_;
  int32_t selectionStyle_ = kTableViewCellSelectionStyleBlue;
  std::vector<std::pair<int32_t, std::unique_ptr<MemoryImageView>>> imageViews_;
};

class MemoryTableView final : public MemoryView<TableView> {
 public:
  // What one row showed at the last reload.
  struct ShownRow {
    IndexPath indexPath;
    TableViewCell* cell = nullptr;
    double height = 0.0;
    int32_t accessoryType = kTableViewCellAccessoryNone;
  };

  void setDataSource(TableViewDataSource* dataSource) override { dataSource_ = dataSource; }
  void setDelegate(TableViewDelegate* delegate) override { delegate_ = delegate; }
  void reloadData() override;
  TableViewCell* dequeueReusableCellWithIdentifier(std::string_view identifier) override;
  TableViewCell& makeCell(std::string_view reuseIdentifier) override;
  std::optional<IndexPath> indexPathForSelectedRow() const override { return selected_; }
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated) override;

  const std::vector<ShownRow>& shownRows() const { return shownRows_; }
  const std::vector<std::string>& sectionHeaders() const { return headers_; }
  // The row shown at that place; null when the last reload showed none there.
  const ShownRow* shownRow(IndexPath indexPath) const;
  size_t cellsMade() const { return cells_.size(); }
  // The user touches a row: it becomes selected and the delegate hears of it.
  void userSelectsRow(IndexPath indexPath);

 private:
  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<std::unique_ptr<MemoryTableViewCell>> cells_;
  std::vector<TableViewCell*> reusable_;
  std::vector<ShownRow> shownRows_;
  std::vector<std::string> headers_;
  std::optional<IndexPath> selected_;
};

}  // namespace tonvale
