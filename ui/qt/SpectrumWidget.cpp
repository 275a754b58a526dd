/*
 * Draws the spectra of two channels over a cached grid. setSpectrum copies the analyser's results
 * and asks for a repaint; paintEvent has prepare rebuild the grid and the bin-to-pixel columns
 * when the size, rate or length has changed, then draws one point per column. Grid and curves both
 * go through xOf and yOf, which keeps them in line with each other. The columns hold bin indices,
 * so they fit only powers of the length they were prepared for.
 */
#include "ui/qt/SpectrumWidget.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/Decibels.h"

namespace tonvale {
namespace {

const QColor kBackground(20, 24, 28);
const QColor kGrid(60, 66, 72);
const QColor kMinorGrid(38, 43, 48);
const QColor kChannelColours[2] = {QColor(77, 171, 247), QColor(255, 169, 77)};

// Three significant digits: 500 gives "500" and 20000 gives "20k".
QString hertzLabel(double hertz) {
  if (hertz >= 1000.0) return QStringLiteral("%1k").arg(hertz / 1000.0, 0, 'g', 3);
  return QString::number(hertz, 'g', 3);
}

// The margins hold the text: 40 on the left for the level numbers, 40 on top for two lines of
// readout, 20 below for the frequencies.
QRectF plotArea(const QRect& whole) {
  return QRectF(whole).adjusted(40, 40, -10, -20);
}

}  // namespace

SpectrumWidget::SpectrumWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("spectrum"));
  setMinimumSize(240, 160);
  // Qt no longer clears the widget before painting, so paintEvent must cover every pixel; the
  // filled grid pixmap does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpectrumWidget::setSpectrum(const SpectrumAnalyser& analyser, double sampleRate) {
  sampleRate_ = sampleRate;
  length_ = analyser.length();
  for (int c = 0; c < 2; ++c) {
    powers_[c] = analyser.powers(c);
    peaks_[c] = analyser.strongest(c, sampleRate, kLowestHertz);
  }
  update();
}

// The rate and length stay, so the grid remains as it was, and paintEvent skips both curves
// because the empty powers fail its size check.
void SpectrumWidget::clear() {
  for (int c = 0; c < 2; ++c) {
    powers_[c].clear();
    peaks_[c] = {};
  }
  update();
}

// A channel whose peak level is not finite is left out, and with neither left the text is empty.
// Frequencies below 100 Hz get two decimals, others one: 50.00 but 1000.0.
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

double SpectrumWidget::xOf(double hertz) const {
  const QRectF plot = plotArea(rect());
  const double logLow = std::log10(kLowestHertz);
  const double logSpan = std::log10(sampleRate_ / 2.0) - logLow;
  return plot.left() + plot.width() * (std::log10(hertz) - logLow) / logSpan;
}

// Levels outside the scale are held at its edge; -35 dBFS lies a quarter of the way down.
double SpectrumWidget::yOf(double dbfs) const {
  const QRectF plot = plotArea(rect());
  const double clamped = std::clamp(dbfs, kBottomDbfs, kTopDbfs);
  return plot.top() + plot.height() * (kTopDbfs - clamped) / (kTopDbfs - kBottomDbfs);
}

void SpectrumWidget::prepare() {
  const QRectF plot = plotArea(rect());
  preparedSize_ = size();
  preparedRate_ = sampleRate_;
  preparedLength_ = length_;
  // The grid: decades and their multiples, 20 dB steps.
  grid_ = QPixmap(size() * devicePixelRatioF());
  // With the ratio set, the painter works in the widget's own coordinates although the pixmap has
  // more pixels: at a ratio of 2, a width of 640 is backed by 1280.
  grid_.setDevicePixelRatio(devicePixelRatioF());
  grid_.fill(kBackground);
  QPainter painter(&grid_);
  QFont small = font();
  // pointSizeF is -1 for a font sized in pixels; the lower bound covers that too.
  small.setPointSizeF(std::max(7.0, font().pointSizeF() - 1.5));
  painter.setFont(small);
  const double top = sampleRate_ / 2.0;
  // Starts at 10 Hz, the axis's left end. At 48000 Hz the last line is 20000, as 30000 is past the
  // top of 24000.
  for (int power = 1; std::pow(10.0, power) < top; ++power) {
    const double decade = std::pow(10.0, power);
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
  for (int step = 0; kTopDbfs - 20.0 * step >= kBottomDbfs; ++step) {
    const double dbfs = kTopDbfs - 20.0 * step;
    const double y = yOf(dbfs);
    painter.setPen(kGrid);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(QColor(170, 170, 170));
    painter.drawText(QRectF(0, y - 8, plot.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(dbfs, 'f', 0));
  }
  // Where each bin falls: bins from 10 Hz up, one point per bin where bins lie
  // farther apart than a pixel, one per pixel column (the highest of its
  // bins) where they crowd.
  columns_.clear();
  // No spectrum has been set yet: the grid alone is ready, and a division by zero is avoided.
  if (length_ <= 0) return;
  const double spacing = sampleRate_ / length_;
  // Rounding up gives the first bin not below 10 Hz: at 48000 Hz and 65536 points, 10 / 0.732 =
  // 13.65 gives bin 14. Bin 0 must stay out, as 0 Hz has no place on a logarithmic axis.
  const auto first = static_cast<int32_t>(std::ceil(kLowestHertz / spacing));
  for (int32_t k = std::max(1, first); k <= length_ / 2; ++k) {
    const double x = xOf(k * spacing);
    const auto column = static_cast<int>(std::floor(x));
    // x grows with k, so bins of one pixel are neighbours and only the last column needs
    // comparing. Bins 900 to 903 in one pixel become firstBin 900 and lastBin 904, drawn at the x
    // of bin 900.
    if (columns_.empty() || columns_.back().column != column) {
      columns_.push_back(Column{column, x, k, k + 1});
    } else {
      columns_.back().lastBin = k + 1;
    }
  }
}

void SpectrumWidget::paintEvent(QPaintEvent* /*event*/) {
  if (grid_.isNull() || preparedSize_ != size() || preparedRate_ != sampleRate_ ||
      preparedLength_ != length_) {
    prepare();
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, grid_);
  const QRectF plot = plotArea(rect());
  painter.setPen(QColor(200, 200, 200));
  painter.drawText(QRectF(plot.left(), 2, plot.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("dBFS per bin, %1 points (%2 Hz a bin), Hann window")
                       .arg(length_)
                       .arg(length_ > 0 ? sampleRate_ / length_ : 0.0, 0, 'g', 4));
  painter.drawText(QRectF(plot.left(), 20, plot.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   readoutText());
  if (length_ <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(plot);
  points_.resize(columns_.size());
  // Channel 2 goes first so that channel 1 lies on top where they cross.
  for (int c = 1; c >= 0; --c) {
    const std::vector<double>& powers = powers_[c];
    // The columns index up to bin length_ / 2, so any other size could be read past its end. A
    // cleared channel is skipped here too.
    if (powers.size() != static_cast<size_t>(length_) / 2 + 1) continue;
    for (size_t i = 0; i < columns_.size(); ++i) {
      const Column& column = columns_[i];
      // The highest power of the column's bins, and only its level worked out.
      const double highest =
          *std::max_element(powers.begin() + column.firstBin, powers.begin() + column.lastBin);
      const float level = SpectrumAnalyser::dbfsOfPower(highest);
      // A level that is not finite is drawn at the floor, which keeps every point of the polyline
      // usable.
      points_[i] = QPointF(column.x, yOf(std::isfinite(level) ? level : kBottomDbfs));
    }
    // A one-pixel pen: the raster engine's fast path for lines.
    painter.setPen(QPen(kChannelColours[c], 0.0));
    painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
  }
}

}  // namespace tonvale
