#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace tonvale {

// The flip between the two sides of the window: over the given time the old
// side turns away about the vertical axis and the new one turns in behind it.
// From the right, the right edge comes toward the viewer; from the left, the
// left edge. It covers the window only while it runs.
class FlipOverlay final : public QWidget {
 public:
  enum class Direction { fromLeft, fromRight };

  explicit FlipOverlay(QWidget* parent);

  void run(const QPixmap& from, const QPixmap& to, Direction direction, int milliseconds);
  bool isRunning() const;
  // Ends a running flip at once, showing the new side.
  void finish();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation* animation_;
  QPixmap from_;
  QPixmap to_;
  Direction direction_ = Direction::fromRight;
  double angle_ = 0.0;  // degrees, 0 to 180
};

}  // namespace tonvale
