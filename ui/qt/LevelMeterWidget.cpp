/*
 * Draws the levels of two channels as bars, figures and clip lights. setLevels stores new levels
 * and asks for a repaint only when they differ enough from the stored ones; paintEvent draws from
 * the stored levels alone. The bars, the ticks and the line of the held peak all get their place
 * from barLength, which keeps them on one scale.
 */
#include "ui/qt/LevelMeterWidget.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/Decibels.h"

namespace tonvale {
namespace {

constexpr int kRowHeight = 16;
constexpr int kGap = 4;
constexpr int kMargin = 6;
constexpr int kNameWidth = 14;
constexpr int kFiguresWidth = 150;
constexpr int kClipWidth = 38;
const QColor kTrough(43, 43, 43);
const QColor kPeak(140, 233, 154);
const QColor kRms(47, 158, 68);
const QColor kHold(255, 255, 255);
const QColor kClipOn(224, 49, 49);
const QColor kClipOff(90, 90, 90);

// Where `dbfs` falls along a bar `width` wide: 0 at the bottom, width at the top.
int barLength(double dbfs, int width) {
  // Written as a negated comparison so that NaN gives 0 too and never reaches lround.
  if (!(dbfs > LevelMeterWidget::kBottomDbfs)) return 0;
  // In a bar 200 wide, -15 dBFS gives (-15 + 60) / 60 = 0.75, so 150 pixels. A level above the top
  // fills the bar and no more.
  const double share =
      (std::min(dbfs, LevelMeterWidget::kTopDbfs) - LevelMeterWidget::kBottomDbfs) /
      (LevelMeterWidget::kTopDbfs - LevelMeterWidget::kBottomDbfs);
  return static_cast<int>(std::lround(share * width));
}

}  // namespace

LevelMeterWidget::LevelMeterWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("outputMeter"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setToolTip(QStringLiteral(
      "The output, channel 1 above channel 2: the light bar is the peak, the dark bar the RMS, "
      "from -60 to 0 dBFS; the white line is the highest peak of the last 1.5 s. The figures "
      "are the held peak and the RMS of the last 300 ms, in dBFS (RMS as AES17 reads it: a "
      "sine that reaches full scale is 0 dBFS). CLIP lights for 2 s after a sample beyond full "
      "scale."));
}

void LevelMeterWidget::setLevels(const OutputMeter::Channel& channel1,
                                 const OutputMeter::Channel& channel2) {
  // Within a hundredth of a dB, where neither bar nor figure moves.
  const auto close = [](double a, double b) { return a == b || std::fabs(a - b) < 0.01; };
  // The test for equality in close matters for levels of minus infinity: their difference is NaN,
  // which would never count as close.
  const auto same = [&close](const OutputMeter::Channel& a, const OutputMeter::Channel& b) {
    return close(a.peakDbfs, b.peakDbfs) && close(a.heldPeakDbfs, b.heldPeakDbfs) &&
           close(a.rmsDbfs, b.rmsDbfs) && a.clipping == b.clipping;
  };
  // Silence, or a steady signal, draws nothing anew.
  if (same(channel1, channels_[0]) && same(channel2, channels_[1])) return;
  // Stored only when drawn anew, so a slow drift is measured from the levels last shown and adds
  // up until it passes the limit.
  channels_[0] = channel1;
  channels_[1] = channel2;
  update();
}

QSize LevelMeterWidget::sizeHint() const {
  return {360, 2 * kRowHeight + kGap + 2 * kMargin};
}

QSize LevelMeterWidget::minimumSizeHint() const {
  // The three columns and 80 more make 282. Of these, margins take 12 and gaps 12, which leaves 56
  // for the bar.
  return {kNameWidth + kFiguresWidth + kClipWidth + 80, sizeHint().height()};
}

void LevelMeterWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QFont figures = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A font sized in pixels reports -1 points, and gets the floor of 7 as well.
  figures.setPointSizeF(std::max(7.0, font().pointSizeF() - 1.0));
  // The bar takes what the other columns leave. Below the floor of 20 the later columns run past
  // the right edge, but the bar stays.
  const int barWidth =
      std::max(20, width() - 2 * kMargin - kNameWidth - kFiguresWidth - kClipWidth - 3 * kGap);
  for (int c = 0; c < 2; ++c) {
    const OutputMeter::Channel& level = channels_[c];
    const int top = kMargin + c * (kRowHeight + kGap);
    int x = kMargin;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QRect(x, top, kNameWidth, kRowHeight), Qt::AlignCenter,
                     QString::number(c + 1));
    x += kNameWidth + kGap;
    const QRect trough(x, top, barWidth, kRowHeight);
    painter.fillRect(trough, kTrough);
    // The RMS bar is painted after this one and 3 pixels in from top and bottom, so the peak still
    // shows around it.
    painter.fillRect(QRect(x, top, barLength(level.peakDbfs, barWidth), kRowHeight), kPeak);
    painter.fillRect(QRect(x, top + 3, barLength(level.rmsDbfs, barWidth), kRowHeight - 6), kRms);
    // Ticks every 12 dB, so the bar reads against a scale.
    painter.setPen(QColor(0, 0, 0, 90));
    // Gives ticks at -48, -36, -24 and -12; the two ends of the bar get none.
    for (int step = 1; kBottomDbfs + 12.0 * step < kTopDbfs; ++step) {
      const int at = x + barLength(kBottomDbfs + 12.0 * step, barWidth);
      painter.drawLine(at, top, at, top + kRowHeight - 1);
    }
    if (level.heldPeakDbfs > kBottomDbfs) {
      // The line is 2 pixels wide, so its left edge stops 2 short of the bar's end and a peak at
      // the top is still shown whole.
      const int at = x + std::min(barWidth - 2, barLength(level.heldPeakDbfs, barWidth));
      painter.fillRect(QRect(at, top, 2, kRowHeight), kHold);
    }
    x += barWidth + kGap;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(figures);
    // Each figure is padded to 6 characters in a fixed-width font, so the text does not shift as
    // digits come and go.
    const QString text = QStringLiteral("pk %1  rms %2")
                             .arg(QString::fromStdString(dbfsNumberText(level.heldPeakDbfs)), 6)
                             .arg(QString::fromStdString(dbfsNumberText(level.rmsDbfs)), 6);
    painter.drawText(QRect(x, top, kFiguresWidth, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     text);
    x += kFiguresWidth + kGap;
    const QRect clip(x, top, kClipWidth, kRowHeight);
    painter.fillRect(clip, level.clipping ? kClipOn : kClipOff);
    painter.setPen(level.clipping ? QColor(Qt::white) : QColor(170, 170, 170));
    painter.drawText(clip, Qt::AlignCenter, QStringLiteral("CLIP"));
  }
}

}  // namespace tonvale
