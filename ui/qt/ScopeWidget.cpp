#include "ui/qt/ScopeWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tonvale {
namespace {

const QColor kBackground(20, 24, 28);
const QColor kGrid(60, 66, 72);
const QColor kChannelColours[2] = {QColor(77, 171, 247), QColor(255, 169, 77)};

// The smallest of 1, 2 and 5 times a power of ten that is at least `peak`,
// from a millionth of full scale up.
double scaleFor(double peak) {
  if (!(peak > 0.0)) return 1.0;  // silence: full scale, a flat line
  double scale = 1e-6;
  while (scale < peak && scale < 1000.0) {
    for (const double step : {2.0, 2.5, 2.0}) {
      scale *= step;
      if (scale >= peak) return scale;
    }
  }
  return scale;
}

}  // namespace

ScopeWidget::ScopeWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scope"));
  setMinimumSize(240, 120);
}

void ScopeWidget::setTrace(ScopeTrace trace, double sampleRate) {
  trace_ = std::move(trace);
  sampleRate_ = sampleRate;
  float peak = 0.0f;
  for (const std::vector<float>* channel : {&trace_.channel1, &trace_.channel2}) {
    for (const float value : *channel) peak = std::max(peak, std::fabs(value));
  }
  fullHeight_ = scaleFor(peak);
  update();
}

void ScopeWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const QRectF plot = QRectF(rect()).adjusted(8, 20, -8, -8);
  painter.setPen(kGrid);
  for (int i = 0; i <= 10; ++i) {
    const double x = plot.left() + plot.width() * i / 10.0;
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  for (int i = 0; i <= 4; ++i) {
    const double y = plot.top() + plot.height() * i / 4.0;
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  // Frames drawn: the trace's length less the frame before the crossing.
  const size_t count = trace_.channel1.size();
  const double frames = static_cast<double>(trace_.triggered ? count - 1 : count);
  painter.setPen(QColor(200, 200, 200));
  const double milliseconds = frames / sampleRate_ * 1000.0;
  painter.drawText(QRectF(plot.left(), 2, plot.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 ms across, %2 ms a division; \u00b1%3 of full scale%4")
                       .arg(milliseconds, 0, 'f', 1)
                       .arg(milliseconds / 10.0, 0, 'f', 1)
                       .arg(fullHeight_, 0, 'g', 3)
                       .arg(count == 0         ? QStringLiteral("; no signal")
                            : trace_.triggered ? QStringLiteral("; triggered on channel 1 rising")
                                               : QStringLiteral("; free-running")));
  if (count < 2 || frames <= 0.0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  const double xPerFrame = plot.width() / frames;
  const double yPerUnit = plot.height() / 2.0 / fullHeight_;
  const double middle = plot.center().y();
  // The crossing sits at the left edge: frame i lies i - startOffset frames
  // after it.
  const double start = trace_.triggered ? trace_.startOffset : 0.0;
  painter.setClipRect(plot);
  for (int c = 1; c >= 0; --c) {
    const std::vector<float>& values = c == 0 ? trace_.channel1 : trace_.channel2;
    QPainterPath path;
    for (size_t i = 0; i < values.size(); ++i) {
      const QPointF point(plot.left() + (static_cast<double>(i) - start) * xPerFrame,
                          middle - values[i] * yPerUnit);
      if (i == 0) {
        path.moveTo(point);
      } else {
        path.lineTo(point);
      }
    }
    painter.setPen(QPen(kChannelColours[c], 1.5));
    painter.drawPath(path);
  }
}

}  // namespace tonvale
