#include "ui/qt/SpectrumWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "analysis/Decibels.h"

namespace tonvale {
namespace {

const QColor kBackground(20, 24, 28);
const QColor kGrid(60, 66, 72);
const QColor kMinorGrid(38, 43, 48);
const QColor kChannelColours[2] = {QColor(77, 171, 247), QColor(255, 169, 77)};

QString hertzLabel(double hertz) {
  if (hertz >= 1000.0) return QStringLiteral("%1k").arg(hertz / 1000.0, 0, 'g', 3);
  return QString::number(hertz, 'g', 3);
}

}  // namespace

SpectrumWidget::SpectrumWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("spectrum"));
  setMinimumSize(240, 160);
}

void SpectrumWidget::setSpectrum(const SpectrumAnalyser& analyser, double sampleRate) {
  sampleRate_ = sampleRate;
  length_ = analyser.length();
  for (int c = 0; c < 2; ++c) {
    levels_[c] = analyser.levels(c);
    peaks_[c] = analyser.strongest(c, sampleRate, kLowestHertz);
  }
  update();
}

void SpectrumWidget::clear() {
  for (int c = 0; c < 2; ++c) {
    levels_[c].clear();
    peaks_[c] = {};
  }
  update();
}

QString SpectrumWidget::readoutText() const {
  QString text;
  for (int c = 0; c < 2; ++c) {
    const SpectrumAnalyser::Peak& p = peaks_[c];
    if (!std::isfinite(p.dbfs)) continue;
    if (!text.isEmpty()) text += QStringLiteral("    ");
    text += QStringLiteral("%1: %2 Hz at %3 dBFS")
                .arg(c + 1)
                .arg(p.hertz, 0, 'f', p.hertz < 100.0 ? 2 : 1)
                .arg(QString::fromStdString(dbfsNumberText(p.dbfs, 2)));
  }
  return text.isEmpty() ? QString() : QStringLiteral("strongest  ") + text;
}

void SpectrumWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const QRectF plot = QRectF(rect()).adjusted(40, 40, -10, -20);
  const double top = sampleRate_ / 2.0;
  const double logLow = std::log10(kLowestHertz);
  const double logSpan = std::log10(top) - logLow;
  const auto xOf = [&](double hertz) {
    return plot.left() + plot.width() * (std::log10(hertz) - logLow) / logSpan;
  };
  const auto yOf = [&](double dbfs) {
    const double clamped = std::clamp(dbfs, kBottomDbfs, kTopDbfs);
    return plot.top() + plot.height() * (kTopDbfs - clamped) / (kTopDbfs - kBottomDbfs);
  };
  // Decades and their multiples; 20 dB steps.
  QFont small = font();
  small.setPointSizeF(std::max(7.0, font().pointSizeF() - 1.5));
  painter.setFont(small);
  for (double decade = 10.0; decade < top; decade *= 10.0) {
    for (int multiple = 1; multiple < 10; ++multiple) {
      const double hertz = decade * multiple;
      if (hertz > top) break;
      const double x = xOf(hertz);
      painter.setPen(multiple == 1 ? kGrid : kMinorGrid);
      painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      if (multiple == 1 || multiple == 2 || multiple == 5) {
        painter.setPen(QColor(170, 170, 170));
        painter.drawText(QRectF(x - 20, plot.bottom() + 2, 40, 16), Qt::AlignCenter,
                         hertzLabel(hertz));
      }
    }
  }
  for (double dbfs = kTopDbfs; dbfs >= kBottomDbfs; dbfs -= 20.0) {
    const double y = yOf(dbfs);
    painter.setPen(kGrid);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(QColor(170, 170, 170));
    painter.drawText(QRectF(0, y - 8, plot.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(dbfs, 'f', 0));
  }
  painter.setPen(QColor(200, 200, 200));
  painter.setFont(font());
  painter.drawText(QRectF(plot.left(), 2, plot.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("dBFS per bin, %1 points (%2 Hz a bin), Hann window")
                       .arg(length_)
                       .arg(length_ > 0 ? sampleRate_ / length_ : 0.0, 0, 'g', 4));
  painter.drawText(QRectF(plot.left(), 20, plot.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   readoutText());
  if (length_ <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(plot);
  const double spacing = sampleRate_ / length_;
  for (int c = 1; c >= 0; --c) {
    const std::vector<float>& levels = levels_[c];
    if (levels.empty()) continue;
    // One point per bin where bins lie farther apart than a pixel, one per
    // pixel column (the highest of its bins) where they crowd.
    QPainterPath path;
    bool started = false;
    int column = -1;
    double columnLevel = kBottomDbfs;
    double columnX = 0.0;
    const auto addPoint = [&] {
      const QPointF point(columnX, yOf(columnLevel));
      if (started) {
        path.lineTo(point);
      } else {
        path.moveTo(point);
        started = true;
      }
    };
    for (size_t k = 1; k < levels.size(); ++k) {
      const double hertz = static_cast<double>(k) * spacing;
      if (hertz < kLowestHertz) continue;
      const double x = xOf(hertz);
      const auto at = static_cast<int>(std::floor(x));
      const double level = std::isfinite(levels[k]) ? levels[k] : kBottomDbfs;
      if (at != column) {
        if (column >= 0) addPoint();
        column = at;
        columnLevel = level;
        columnX = x;
      } else {
        columnLevel = std::max(columnLevel, level);
      }
    }
    if (column >= 0) addPoint();
    painter.setPen(QPen(kChannelColours[c], 1.2));
    painter.drawPath(path);
  }
}

}  // namespace tonvale
