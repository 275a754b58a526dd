/*
 * Opens addresses outside the app and reports when that fails. openURL() resolves the address,
 * notes whether it is a manual page and hands it to the opener with a callback, which may run at
 * once or later from the event loop. The callback holds the fallback weakly, so an answer that
 * comes after this object is gone does nothing.
 */
#include "ui/qt/QtExternalBrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tonvale {

QtExternalBrowser::Opener QtExternalBrowser::desktopOpener() {
  return [](const QUrl& address, const std::function<void()>& noBrowser) {
    // Qt starts xdg-open detached and counts that as success, though
    // xdg-open may find no browser; run here, its exit status tells.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
      if (!QDesktopServices::openUrl(address)) noBrowser();
      return;
    }
    // It has no parent, so the handler that sees it end deletes it, with deleteLater() because it
    // is still emitting.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process,
                     [process, noBrowser](int exitCode, QProcess::ExitStatus status) {
                       process->deleteLater();
                       if (status != QProcess::NormalExit || exitCode != 0) noBrowser();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, noBrowser](QProcess::ProcessError error) {
                       // A process that never started emits no finished. A crash emits both
                       // signals and is left to the handler above, so noBrowser runs once.
                       if (error != QProcess::FailedToStart) return;
                       process->deleteLater();
                       noBrowser();
                     });
    process->start(xdgOpen, {address.toString()});
  };
}

QtExternalBrowser::QtExternalBrowser(ManualLocation manual, Opener opener)
    : manual_(std::move(manual)), opener_(std::move(opener)) {}

bool QtExternalBrowser::openURL(std::string_view address) {
  const QUrl page = manual_.resolve(address);
  const bool inManual = isManualPage(page);
  opener_(page, [fallback = std::weak_ptr<Fallback>(fallback_), page, inManual] {
    const std::shared_ptr<Fallback> alive = fallback.lock();
    if (alive != nullptr && *alive) (*alive)(page, inManual);
  });
  return true;
}

bool QtExternalBrowser::isManualPage(const QUrl& address) const {
  if (!address.isLocalFile()) return false;
  // The closing slash keeps neighbours out: /a/manual/ doesn't match /a/manual-old/x.html.
  const QString folder = QDir(manual_.folder()).absolutePath() + QLatin1Char('/');
  return QFileInfo(address.toLocalFile()).absoluteFilePath().startsWith(folder);
}

}  // namespace tonvale
