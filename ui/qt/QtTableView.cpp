/*
 * Shows a sectioned table as a column of labels and row frames in one vertical layout. reloadData
 * empties the layout, offers the cells for reuse and asks the data source for sections and rows
 * again; meanwhile the data source can take a cell from dequeueReusableCellWithIdentifier or have
 * makeCell build one. A left click goes from the row's frame through the cell's callback to
 * cellClicked, which finds the row's place in shown_ and hands it to userSelectsRow. The selection
 * is kept as an index path in the table, and showSelection colours the rows from it.
 */
#include "ui/qt/QtTableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tonvale {

TableRowFrame::TableRowFrame(std::function<void()> clicked) : clicked_(std::move(clicked)) {
  setObjectName(QStringLiteral("tableRow"));
  setAutoFillBackground(true);
  setCursor(Qt::PointingHandCursor);
  setSelected(false, true);
}

void TableRowFrame::setSelected(bool selected, bool highlights) {
  QPalette colours = palette();
  const bool shown = selected && highlights;
  // The plain background is read from the Base role, which is left unchanged here, so a row can go
  // back to it after being blue. The labels in the row inherit WindowText.
  colours.setColor(QPalette::Window,
                   shown ? QColor(0x1f, 0x5f, 0xbf) : palette().color(QPalette::Base));
  colours.setColor(QPalette::WindowText, shown ? QColor(Qt::white) : QColor(0x22, 0x22, 0x22));
  setPalette(colours);
}

void TableRowFrame::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget where the press began, even when the pointer has left it.
  // The rect test lets a user drag off the row to call the click off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    clicked_();
  }
  QFrame::mouseReleaseEvent(event);
}

// The lambda holds its own copy of clicked, since the parameter is only a reference and may not
// outlive the constructor.
QtTableViewCell::QtTableViewCell(std::string reuseIdentifier,
                                 const std::function<void(QtTableViewCell*)>& clicked)
    : QtViewOf<TableViewCell>(new TableRowFrame([this, clicked] { clicked(this); })),
      reuseIdentifier_(std::move(reuseIdentifier)) {
  frame_ = static_cast<TableRowFrame*>(widget());
  auto* row = new QHBoxLayout(frame_);
  row->setContentsMargins(16, 0, 12, 0);
  caption_ = new QLabel(frame_);
  caption_->setObjectName(QStringLiteral("cellCaption"));
  accessory_ = new QLabel(frame_);
  accessory_->setObjectName(QStringLiteral("cellAccessory"));
  // The stretch gives the caption the spare width, which keeps the accessory at the right edge.
  row->addWidget(caption_, 1);
  row->addWidget(accessory_);
  QFont bigger = caption_->font();
  bigger.setPixelSize(15);
  caption_->setFont(bigger);
  accessory_->setFont(bigger);
}

QtTableViewCell::~QtTableViewCell() {
  // The image views go first, before the frame takes their labels, its children, with it.
  imageViews_.clear();
  delete frame_;  // null once the table's container has deleted it
}

std::string QtTableViewCell::text() const {
  return caption_->text().toStdString();
}

void QtTableViewCell::setText(std::string text) {
  caption_->setText(QString::fromStdString(text));
}

ImageView& QtTableViewCell::addImageView(const Rect& frame, int32_t tag) {
  // The label is a child of the frame but not in its layout, so it keeps the rounded geometry set
  // here: an x of 10.5 becomes 11.
  auto* label = new QLabel(frame_);
  label->setObjectName(QStringLiteral("cellImage%1").arg(tag));
  label->setGeometry(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                     static_cast<int>(std::lround(frame.width)),
                     static_cast<int>(std::lround(frame.height)));
  // The vector may move its pointers as it grows but not the views, so the returned reference
  // stays good for the cell's life. With a tag used twice, imageViewWithTag finds the view added
  // first.
  auto& added = imageViews_.emplace_back(tag, std::make_unique<QtImageView>(label));
  return *added.second;
}

ImageView* QtTableViewCell::imageViewWithTag(int32_t tag) {
  for (auto& [each, view] : imageViews_) {
    if (each == tag) return view.get();
  }
  return nullptr;
}

void QtTableViewCell::setAccessoryType(int32_t type) {
  accessory_->setText(type == kTableViewCellAccessoryDisclosureIndicator ? QStringLiteral("\u203a")
                                                                         : QString());
}

void QtTableViewCell::setSelected(bool selected) {
  // With the style None the row keeps its plain colours, though the table still records it as
  // selected and tells the delegate.
  frame_->setSelected(selected, selectionStyle_ != kTableViewCellSelectionStyleNone);
}

QtTableView::QtTableView(QWidget* container)
    : QtViewOf<TableView>(container), layout_(new QVBoxLayout(container)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(1);
}

QtTableView::~QtTableView() = default;

// selected_ is kept across a reload, so whatever row now stands at that index path is highlighted.
// Without a data source the table is left empty.
void QtTableView::reloadData() {
  // The rows come off the container; their cells stay, reusable.
  for (const ShownRow& row : shown_) {
    if (row.cell->frameWidget() != nullptr) {
      layout_->removeWidget(row.cell->frameWidget());
      row.cell->frameWidget()->hide();
    }
  }
  shown_.clear();
  // Headers are made anew on each reload. The loop below then takes what remains in the layout,
  // such as the trailing stretch; takeAt gives up ownership, so the item is deleted there.
  for (QPointer<QLabel>& header : headers_) delete header;
  headers_.clear();
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  // Every cell goes back into the pool, whether or not it was shown. Cells keep their caption,
  // images and selection style, so the data source must set these again on reuse.
  reusable_.clear();
  for (auto& cell : cells_) reusable_.push_back(cell.get());
  if (dataSource_ == nullptr) return;

  const int32_t sections = dataSource_->numberOfSectionsInTableView(this);
  for (int32_t section = 0; section < sections; ++section) {
    const std::string title = dataSource_->tableViewTitleForHeaderInSection(this, section);
    auto* header = new QLabel(QString::fromStdString(title), widget());
    header->setObjectName(QStringLiteral("sectionHeader%1").arg(section));
    header->setContentsMargins(16, 12, 16, 4);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    layout_->addWidget(header);
    headers_.emplace_back(header);
    const int32_t rows = dataSource_->tableViewNumberOfRowsInSection(this, section);
    for (int32_t row = 0; row < rows; ++row) {
      const IndexPath place{section, row};
      auto* cell =
          dynamic_cast<QtTableViewCell*>(dataSource_->tableViewCellForRowAtIndexPath(this, place));
      // A null cell, or one of another implementation, leaves no row and no entry in shown_, so
      // shownCell returns null for that place.
      if (cell == nullptr) continue;
      const double height =
          delegate_ != nullptr ? delegate_->tableViewHeightForRowAtIndexPath(this, place) : 44.0;
      cell->setAccessoryType(delegate_ != nullptr
                                 ? delegate_->tableViewAccessoryTypeForRowWithIndexPath(this, place)
                                 : kTableViewCellAccessoryNone);
      cell->frameWidget()->setFixedHeight(static_cast<int>(std::lround(height)));
      layout_->addWidget(cell->frameWidget());
      cell->frameWidget()->show();
      shown_.push_back({place, cell});
    }
  }
  // The stretch takes the surplus height, which keeps a short table's rows at the top.
  layout_->addStretch(1);
  // A reused cell still has the colours of its former place until this repaints it.
  showSelection();
}

TableViewCell* QtTableView::dequeueReusableCellWithIdentifier(std::string_view identifier) {
  const auto found = std::find_if(reusable_.begin(), reusable_.end(), [&](QtTableViewCell* cell) {
    return cell->reuseIdentifier() == identifier;
  });
  if (found == reusable_.end()) return nullptr;
  QtTableViewCell* cell = *found;
  // Leaving the pool keeps a cell from serving two rows of one reload. With two matching cells and
  // three rows, the third call returns null.
  reusable_.erase(found);
  return cell;
}

TableViewCell& QtTableView::makeCell(std::string_view reuseIdentifier) {
  // cells_ grows but is never trimmed while the table lives, so the returned reference survives
  // later calls. A new cell joins the pool only at the next reload.
  auto& cell = cells_.emplace_back(std::make_unique<QtTableViewCell>(
      std::string(reuseIdentifier), [this](QtTableViewCell* clicked) { cellClicked(clicked); }));
  cell->frameWidget()->setParent(widget());
  cell->frameWidget()->hide();
  return *cell;
}

void QtTableView::deselectRowAtIndexPath(IndexPath indexPath, bool /*animated*/) {
  // Another row's selection is left alone when the path does not match.
  if (selected_ && *selected_ == indexPath) selected_.reset();
  showSelection();
}

QtTableViewCell* QtTableView::shownCell(IndexPath indexPath) const {
  for (const ShownRow& row : shown_) {
    if (row.indexPath == indexPath) return row.cell;
  }
  return nullptr;
}

void QtTableView::userSelectsRow(IndexPath indexPath) {
  // The selection is stored before the delegate is told, so the delegate can read it or deselect
  // the row from inside its callback.
  selected_ = indexPath;
  showSelection();
  if (delegate_ != nullptr) delegate_->tableViewDidSelectRowAtIndexPath(this, indexPath);
}

void QtTableView::cellClicked(QtTableViewCell* cell) {
  for (const ShownRow& row : shown_) {
    if (row.cell == cell) {
      // The place is looked up at click time because a reused cell may have moved. The loop must
      // end after this call: the delegate may reload the table, which clears shown_.
      userSelectsRow(row.indexPath);
      return;
    }
  }
}

void QtTableView::showSelection() {
  for (const ShownRow& row : shown_)
    row.cell->setSelected(selected_ && *selected_ == row.indexPath);
}

}  // namespace tonvale
