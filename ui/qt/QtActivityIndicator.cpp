/*
 * Draws a wheel whose bright spoke a timer moves on, and wraps it in an adapter that passes start,
 * stop and state queries to it. The timer advances a step and asks for a repaint, which works out
 * each spoke's fade from that step. Stopping keeps the step, so the wheel resumes where it stood.
 */
#include "ui/qt/QtActivityIndicator.h"

#include <QPainter>
#include <QTimer>

namespace tonvale {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMilliseconds = 80;
}  // namespace

SpinnerWidget::SpinnerWidget(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  setFixedSize(sizeHint());
  timer_->setInterval(kStepMilliseconds);
  QObject::connect(timer_, &QTimer::timeout, this, [this] {
    // Twelve steps of 80 ms make one turn in 960 ms.
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

void SpinnerWidget::start() {
  timer_->start();
}

void SpinnerWidget::stop() {
  timer_->stop();
}

bool SpinnerWidget::isSpinning() const {
  return timer_->isActive();
}

void SpinnerWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  const double radius = std::min(width(), height()) / 2.0;
  QColor spoke = palette().color(QPalette::WindowText);
  for (int k = 0; k < kSpokes; ++k) {
    // Steps since this spoke was the bright one; adding kSpokes keeps it from going negative. At
    // step 2, spoke 2 has age 0 and is opaque, while spoke 3 has age 11 and alpha of about 0.27.
    const int age = (step_ - k + kSpokes) % kSpokes;
    spoke.setAlphaF(static_cast<float>(1.0 - 0.8 * age / kSpokes));
    painter.setPen(QPen(spoke, radius * 0.18, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
    painter.rotate(360.0 / kSpokes);
  }
}

QtActivityIndicator::QtActivityIndicator() : QtViewOf<ActivityIndicator>(new SpinnerWidget) {
  spinner_ = static_cast<SpinnerWidget*>(widget());
  spinner_->setObjectName(QStringLiteral("progressIndicator"));
}

QtActivityIndicator::~QtActivityIndicator() {
  delete spinner_;  // null once a parent has deleted it
}

void QtActivityIndicator::startAnimating() {
  // The pointer clears itself when the wheel is deleted elsewhere, and the call then does nothing.
  if (spinner_ != nullptr) spinner_->start();
}

void QtActivityIndicator::stopAnimating() {
  if (spinner_ != nullptr) spinner_->stop();
}

bool QtActivityIndicator::isAnimating() const {
  return spinner_ != nullptr && spinner_->isSpinning();
}

}  // namespace tonvale
