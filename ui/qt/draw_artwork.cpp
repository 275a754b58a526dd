// Draws Tonvale's pictures at build time, so the repository holds their recipe
// rather than binary files: the maker's logo for the information screen (a
// TIFF, read back through Qt's TIFF plugin) and the desktop icon in the sizes
// desktops look for.
//   draw_artwork LOGO.tiff ICON_DIR
// writes LOGO.tiff and ICON_DIR/tonvale-SIZE.png for each icon size.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>
#include <cmath>
#include <numbers>

namespace {

const QColor kBlue(0x1f, 0x5f, 0xbf);
const QColor kDeepBlue(0x12, 0x3a, 0x78);
const QColor kInk(0x33, 0x3a, 0x44);

// One period of a sine and one of a rectangle side by side, the two kinds of
// signal the app is mostly used for, white on a blue rounded square.
void drawMark(QPainter& painter, const QRectF& square) {
  const double radius = square.width() * 0.22;
  QLinearGradient fill(square.topLeft(), square.bottomRight());
  fill.setColorAt(0.0, kBlue.lighter(115));
  fill.setColorAt(1.0, kDeepBlue);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(square, radius, radius);

  const double left = square.left() + square.width() * 0.14;
  const double width = square.width() * 0.72;
  const double middle = square.center().y();
  const double height = square.height() * 0.24;
  QPainterPath sine;
  const int steps = 96;
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    const QPointF point(left + t * width * 0.58,
                        middle - height * std::sin(2.0 * std::numbers::pi * t));
    if (k == 0) {
      sine.moveTo(point);
    } else {
      sine.lineTo(point);
    }
  }
  const double rectLeft = left + width * 0.58;
  const double rectStep = width * 0.42 / 2.0;
  sine.lineTo(rectLeft, middle - height);
  sine.lineTo(rectLeft + rectStep, middle - height);
  sine.lineTo(rectLeft + rectStep, middle + height);
  sine.lineTo(rectLeft + 2.0 * rectStep, middle + height);
  sine.lineTo(rectLeft + 2.0 * rectStep, middle);

  QPen pen(Qt::white, square.width() * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(sine);
}

bool writeImage(const QImage& image, const QString& path, const char* format) {
  QImageWriter writer(path, format);
  if (QByteArray(format) == "tiff") writer.setCompression(1);  // LZW
  if (!writer.write(image)) {
    QTextStream(stderr) << "draw_artwork: " << path << ": " << writer.errorString() << "\n";
    return false;
  }
  return true;
}

// 480 x 270 pixels: the 240 x 135-point logo view at twice the density, so it
// stays sharp on a high-density screen.
QImage drawLogo() {
  QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  drawMark(painter, QRectF(28, 60, 150, 150));

  QFont name(QStringLiteral("DejaVu Sans"));
  name.setPixelSize(56);
  name.setBold(true);
  painter.setFont(name);
  painter.setPen(kBlue);
  painter.drawText(QRectF(196, 62, 280, 84), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Corvane"));

  QFont product(QStringLiteral("DejaVu Sans"));
  product.setPixelSize(30);
  painter.setFont(product);
  painter.setPen(kInk);
  painter.drawText(QRectF(200, 146, 276, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Tonvale"));
  product.setPixelSize(20);
  painter.setFont(product);
  painter.drawText(QRectF(200, 184, 276, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("audio test signals"));
  return image;
}

QImage drawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double margin = size / 16.0;
  drawMark(painter, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    QTextStream(stderr) << "usage: draw_artwork LOGO.tiff ICON_DIR\n";
    return 2;
  }
  const QString logoPath = QString::fromLocal8Bit(argv[1]);
  const QDir iconDir(QString::fromLocal8Bit(argv[2]));
  if (!QDir().mkpath(iconDir.path())) {
    QTextStream(stderr) << "draw_artwork: cannot make " << iconDir.path() << "\n";
    return 1;
  }
  bool written = writeImage(drawLogo(), logoPath, "tiff");
  for (int size : {48, 64, 128, 256}) {
    written = writeImage(drawIcon(size),
                         iconDir.filePath(QStringLiteral("tonvale-%1.png").arg(size)), "png") &&
              written;
  }
  return written ? 0 : 1;
}
