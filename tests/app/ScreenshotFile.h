#pragma once

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace tonvale::test {

// Writes `widget` as `name`.png into `folder` once the window system has shown
// and repainted it, and prints the file's path for the person who looks at
// it; says on standard error, under `program`, what it could not write.
inline bool saveScreenshot(QWidget& widget, const QDir& folder, const QString& name,
                           const char* program) {
  QApplication::processEvents();
  QTest::qWait(150);  // the window system's exposure and a repaint
  const QString path = folder.filePath(name + QStringLiteral(".png"));
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "%s: could not write %s\n", program, qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace tonvale::test
