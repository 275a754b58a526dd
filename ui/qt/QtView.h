#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "ui/controls/View.h"

class QLayout;

namespace tonvale {

// What every Qt-backed view shares: the widget it stands for. A screen adds a
// view it made (the noise screen's picker) to another view; this is how the
// receiving view finds the widget to show.
class QtWidgetHolder {
 public:
  virtual ~QtWidgetHolder() = default;
  virtual QWidget* widget() const = 0;
};

// The QWidget of a view, null when the view is not Qt-backed.
QWidget* widgetOf(const View& view);

// The view state of ui/controls over a widget the layout made and owns. A
// frame is in points, a phone's point being a desktop pixel at normal density.
// A widget that a layout places keeps the layout's place: setFrame moves only
// widgets outside layouts. main thread
template <typename Interface>
class QtViewOf : public Interface, public QtWidgetHolder {
 public:
  explicit QtViewOf(QWidget* widget) : widget_(widget) {
    // A hidden control keeps its room, so the rows around it stay put.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
  }

  QWidget* widget() const override { return widget_; }

  Rect frame() const override {
    if (widget_ == nullptr) return {};
    const QRect geometry = widget_->geometry();
    return Rect{static_cast<double>(geometry.x()), static_cast<double>(geometry.y()),
                static_cast<double>(geometry.width()), static_cast<double>(geometry.height())};
  }
  void setFrame(const Rect& frame) override;
  // The screen's word, not the widget's state: a widget is hidden until its
  // window shows, and a widget without a parent must not become a window.
  bool isHidden() const override { return hidden_; }
  void setHidden(bool hidden) override {
    hidden_ = hidden;
    if (widget_ != nullptr && widget_->parentWidget() != nullptr) widget_->setVisible(!hidden);
  }
  uint32_t autoresizingMask() const override { return autoresizingMask_; }
  void setAutoresizingMask(uint32_t mask) override { autoresizingMask_ = mask; }
  bool hasSubview(const View& view) const override;
  void addSubview(View& view) override;

  // Views added later go into this layout rather than at their frame.
  void setSubviewLayout(QLayout* layout) { subviewLayout_ = layout; }

 protected:
  // The context of the adapter's signal connections: they end with the
  // adapter, whichever of it and its widget goes first.
  QObject* connections() const { return connections_.get(); }

 private:
  std::unique_ptr<QObject> connections_ = std::make_unique<QObject>();
  QPointer<QWidget> widget_;
  bool hidden_ = false;
  uint32_t autoresizingMask_ = kAutoresizingNone;
  QLayout* subviewLayout_ = nullptr;
};

// A plain view over a widget: a screen's page or a container.
class QtPlainView final : public QtViewOf<View> {
 public:
  using QtViewOf<View>::QtViewOf;
};

// Implementations shared by every instantiation.
namespace qtview {
void setFrame(QWidget* widget, const Rect& frame);
bool hasSubview(const QWidget* parent, const View& view);
void addSubview(QWidget* parent, QLayout* layout, View& view);
}  // namespace qtview

template <typename Interface>
void QtViewOf<Interface>::setFrame(const Rect& frame) {
  qtview::setFrame(widget_, frame);
}
template <typename Interface>
bool QtViewOf<Interface>::hasSubview(const View& view) const {
  return qtview::hasSubview(widget_, view);
}
template <typename Interface>
void QtViewOf<Interface>::addSubview(View& view) {
  qtview::addSubview(widget_, subviewLayout_, view);
}

}  // namespace tonvale
