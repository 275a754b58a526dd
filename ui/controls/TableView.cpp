/*
 * Plays a table in memory by asking its data source and delegate for each row and recording the
 * answers. Cells circulate: makeCell creates one, a reload shows it, the next reload retires it to
 * the reusable list, and dequeuing takes it out again. The table owns the cells it made
 * throughout, so the other lists hold plain pointers.
 */
#include "ui/controls/TableView.h"

#include <algorithm>

namespace tonvale {

ImageView& MemoryTableViewCell::addImageView(const Rect& frame, int32_t tag) {
  auto imageView = std::make_unique<MemoryImageView>();
  imageView->setFrame(frame);
  // Taken before the move empties the pointer; the image view itself stays at the same address.
  MemoryImageView& added = *imageView;
  imageViews_.emplace_back(tag, std::move(imageView));
  return added;
}

ImageView* MemoryTableViewCell::imageViewWithTag(int32_t tag) {
  // With a repeated tag the first view added wins. A reused cell still has its earlier image
  // views, so look a tag up before adding.
  for (auto& [viewTag, imageView] : imageViews_) {
    if (viewTag == tag) return imageView.get();
  }
  return nullptr;
}

void MemoryTableView::reloadData() {
  // Retiring the old cells before asking for rows lets the data source dequeue them within this
  // same reload. The selection is left as it was.
  for (const ShownRow& row : shownRows_) {
    if (row.cell != nullptr) reusable_.push_back(row.cell);
  }
  shownRows_.clear();
  headers_.clear();
  if (dataSource_ == nullptr) return;
  const int32_t sections = dataSource_->numberOfSectionsInTableView(this);
  for (int32_t section = 0; section < sections; ++section) {
    headers_.push_back(dataSource_->tableViewTitleForHeaderInSection(this, section));
    const int32_t rows = dataSource_->tableViewNumberOfRowsInSection(this, section);
    for (int32_t row = 0; row < rows; ++row) {
      ShownRow shown;
      shown.indexPath = IndexPath{section, row};
      shown.cell = dataSource_->tableViewCellForRowAtIndexPath(this, shown.indexPath);
      // Without a delegate the row keeps height 0 and no accessory.
      if (delegate_ != nullptr) {
        shown.height = delegate_->tableViewHeightForRowAtIndexPath(this, shown.indexPath);
        shown.accessoryType =
            delegate_->tableViewAccessoryTypeForRowWithIndexPath(this, shown.indexPath);
      }
      shownRows_.push_back(shown);
    }
  }
}

TableViewCell* MemoryTableView::dequeueReusableCellWithIdentifier(std::string_view identifier) {
  const auto found = std::find_if(reusable_.begin(), reusable_.end(), [identifier](auto* cell) {
    return cell->reuseIdentifier() == identifier;
  });
  if (found == reusable_.end()) return nullptr;
  TableViewCell* const cell = *found;
  // Taken off the list so that two rows cannot be handed the same cell by one retirement.
  reusable_.erase(found);
  return cell;
}

TableViewCell& MemoryTableView::makeCell(std::string_view reuseIdentifier) {
  cells_.push_back(std::make_unique<MemoryTableViewCell>(std::string(reuseIdentifier)));
  return *cells_.back();
}

void MemoryTableView::deselectRowAtIndexPath(IndexPath indexPath, bool /*animated*/) {
  // A path other than the selected one changes nothing.
  if (selected_ == indexPath) selected_.reset();
}

const MemoryTableView::ShownRow* MemoryTableView::shownRow(IndexPath indexPath) const {
  for (const ShownRow& row : shownRows_) {
    if (row.indexPath == indexPath) return &row;
  }
  return nullptr;
}

void MemoryTableView::userSelectsRow(IndexPath indexPath) {
  selected_ = indexPath;
  if (delegate_ != nullptr) delegate_->tableViewDidSelectRowAtIndexPath(this, indexPath);
}

}  // namespace tonvale
