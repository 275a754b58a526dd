/*
 * Plays a turn between two pictures on a widget laid over its parent. run stores the pictures and
 * starts the animation, each value of the animation becomes the angle and asks for a repaint, and
 * paintEvent draws the side that the angle calls for.
 */
#include "ui/qt/FlipOverlay.h"

#include <QPainter>
#include <QTransform>

namespace tonvale {

FlipOverlay::FlipOverlay(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("flipOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  animation_->setStartValue(0.0);
  animation_->setEndValue(180.0);
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  QObject::connect(animation_, &QVariantAnimation::valueChanged, this,
                   [this](const QVariant& value) {
                     angle_ = value.toDouble();
                     update();
                   });
  QObject::connect(animation_, &QVariantAnimation::finished, this, [this] { hide(); });
}

void FlipOverlay::run(const QPixmap& from, const QPixmap& to, Direction direction,
                      int milliseconds) {
  finish();
  from_ = from;
  to_ = to;
  direction_ = direction;
  angle_ = 0.0;
  // Taken anew for each run, as nothing here follows the parent's size in between.
  setGeometry(parentWidget()->rect());
  raise();
  show();
  animation_->setDuration(milliseconds);
  animation_->start();
}

bool FlipOverlay::isRunning() const {
  return animation_->state() == QAbstractAnimation::Running;
}

void FlipOverlay::finish() {
  // An animation stopped short of its end does not emit finished, so the hiding has to be done
  // here as well.
  if (isRunning()) animation_->stop();
  hide();
}

void FlipOverlay::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window).darker(140));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool firstHalf = angle_ < 90.0;
  const QPixmap& side = firstHalf ? from_ : to_;
  // The new side turns from -90 to 0 degrees, so it ends flat and not mirrored: at 135 it is drawn
  // at -45.
  const double turned = firstHalf ? angle_ : angle_ - 180.0;
  const double sign = direction_ == Direction::fromRight ? 1.0 : -1.0;
  QTransform turn;
  // The two translations put the axis through the middle of the widget instead of its left edge.
  turn.translate(width() / 2.0, height() / 2.0);
  turn.rotate(sign * turned, Qt::YAxis);
  turn.translate(-width() / 2.0, -height() / 2.0);
  painter.setTransform(turn);
  painter.drawPixmap(rect(), side);
}

}  // namespace tonvale
