/*
 * Places and nests the Qt widgets behind views that are known only by their interface. hasSubview
 * and addSubview go through widgetOf, so a view with no widget is neither found nor added.
 */
#include "ui/qt/QtView.h"

#include <QLayout>
#include <cmath>

namespace tonvale {

QWidget* widgetOf(const View& view) {
  const auto* holder = dynamic_cast<const QtWidgetHolder*>(&view);
  return holder != nullptr ? holder->widget() : nullptr;
}

namespace qtview {

void setFrame(QWidget* widget, const Rect& frame) {
  if (widget == nullptr) return;
  const QWidget* parent = widget->parentWidget();
  if (parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(widget) >= 0) {
    return;  // the layout places it
  }
  widget->setGeometry(
      static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
      static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

bool hasSubview(const QWidget* parent, const View& view) {
  const QWidget* child = widgetOf(view);
  // A descendant at any depth counts, so addSubview does not pull a widget out of a nested
  // container.
  return parent != nullptr && child != nullptr && child->parentWidget() != nullptr &&
         (child->parentWidget() == parent || parent->isAncestorOf(child));
}

void addSubview(QWidget* parent, QLayout* layout, View& view) {
  QWidget* child = widgetOf(view);
  if (parent == nullptr || child == nullptr || hasSubview(parent, view)) return;
  if (layout != nullptr) {
    layout->addWidget(child);
  } else {
    // The frame is read first because setParent moves the widget to (0, 0).
    const Rect frame = view.frame();
    child->setParent(parent);
    setFrame(child, frame);
  }
  // setParent also hides a widget, so visibility is set last.
  child->setVisible(!view.isHidden());
}

}  // namespace qtview
}  // namespace tonvale
