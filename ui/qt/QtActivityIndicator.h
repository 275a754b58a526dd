#pragma once

#include <QWidget>
#include <cstdint>

#include "ui/controls/ActivityIndicator.h"
#include "ui/qt/QtView.h"

class QTimer;

namespace tonvale {

// The spinning wheel: twelve spokes, one brighter, turning while it animates.
class SpinnerWidget final : public QWidget {
 public:
  explicit SpinnerWidget(QWidget* parent = nullptr);
  void start();
  void stop();
  bool isSpinning() const;
  QSize sizeHint() const override { return {25, 25}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* timer_;
  int step_ = 0;
};

// The wheel the help screen shows in the navigation bar while a page loads.
// The adapter owns its wheel until a layout takes it. main thread
class QtActivityIndicator final : public QtViewOf<ActivityIndicator> {
 public:
  QtActivityIndicator();
  ~QtActivityIndicator() override;
  QtActivityIndicator(const QtActivityIndicator&) = delete;
  QtActivityIndicator& operator=(const QtActivityIndicator&) = delete;

  void startAnimating() override;
  void stopAnimating() override;
  bool isAnimating() const override;
  int32_t activityIndicatorViewStyle() const override { return style_; }
  void setActivityIndicatorViewStyle(int32_t style) override { style_ = style; }

 private:
  QPointer<SpinnerWidget> spinner_;
  int32_t style_ = kActivityIndicatorViewStyleWhite;
};

}  // namespace tonvale
