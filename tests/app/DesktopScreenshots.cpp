// Screenshots of the desktop app in a real window (run under Xvfb by the test
// command): each tab and the information and help screens, at the window's
// default size and at its smallest, written as PNG files into the given folder
// for a person to look at, and one sheet of the three tabs side by side with
// every badge off and on at both sizes (layout-sheet.png), where a tab or a
// field that moves, or a text that is cut, shows at a glance. It fails when a
// picture cannot be made.
//   desktop_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/app/DesktopSession.h"
#include "tests/app/ScreenshotFile.h"

namespace {

namespace fs = std::filesystem;
using tonvale::MainWindow;
using tonvale::test::DesktopSession;

bool save(QWidget& window, const QDir& folder, const QString& name) {
  return tonvale::test::saveScreenshot(window, folder, name, "desktop_screenshots");
}

void showBadges(DesktopSession& session, bool on) {
  tonvale::MainInterface& ui = session.app->interface();
  if (!on) {
    ui.perSigViewController().switchAllOff();
    ui.noiseViewController().switchAllOff();
    ui.sweepViewController().switchAllOff();
    return;
  }
  // A and B (the widest badge), the random noise and the sweep, each by its
  // switch, the controls then showing signal A again.
  tonvale::QtPeriodicScreenForm& periodic = ui.periodicForm();
  for (const int signal : {1, 0}) {
    periodic.signalABSegControl.setSelectedSegmentIndex(signal);
    ui.perSigViewController().segmentAction(&periodic.signalABSegControl);
    periodic.signalSwitch.setOn(true);
    ui.perSigViewController().switchAction(&periodic.signalSwitch);
  }
  ui.noiseForm().signalSwitch.setOn(true);
  ui.noiseViewController().switchAction(&ui.noiseForm().signalSwitch);
  ui.sweepForm().signalSwitch.setOn(true);
  ui.sweepViewController().switchAction(&ui.sweepForm().signalSwitch);
}

// The three tabs, badges off then on, at the default size then the smallest:
// one row of three pictures for each, captioned.
bool saveLayoutSheet(DesktopSession& session, const QDir& folder) {
  MainWindow& window = session.app->interface().window();
  struct Shot {
    QString caption;
    QImage image;
  };
  std::vector<std::vector<Shot>> rows;
  for (const bool smallest : {false, true}) {
    window.resize(smallest ? QSize(1, 1) : MainWindow::kDefaultSize);
    for (const bool badges : {false, true}) {
      showBadges(session, badges);
      std::vector<Shot> row;
      for (int tab = 0; tab < 3; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        QTest::qWait(150);
        row.push_back({QStringLiteral("%1, badges %2, %3 x %4")
                           .arg(window.tabs()->tabText(tab), badges ? "on" : "off")
                           .arg(window.width())
                           .arg(window.height()),
                       window.grab().toImage()});
      }
      rows.push_back(std::move(row));
    }
  }
  showBadges(session, false);
  window.resize(MainWindow::kDefaultSize);
  constexpr int kGap = 12;
  constexpr int kCaption = 22;
  int width = kGap;
  for (const Shot& shot : rows.front()) width += shot.image.width() + kGap;
  int height = kGap;
  for (const std::vector<Shot>& row : rows) height += kCaption + row.front().image.height() + kGap;
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(QColor(0x50, 0x50, 0x50));
  QPainter painter(&sheet);
  painter.setPen(Qt::white);
  int y = kGap;
  for (const std::vector<Shot>& row : rows) {
    int x = kGap;
    for (const Shot& shot : row) {
      painter.drawText(QRect(x, y, shot.image.width(), kCaption), Qt::AlignVCenter, shot.caption);
      painter.drawImage(x, y + kCaption, shot.image);
      x += shot.image.width() + kGap;
    }
    y += kCaption + row.front().image.height() + kGap;
  }
  painter.end();
  const QString path = folder.filePath(QStringLiteral("layout-sheet.png"));
  if (!sheet.save(path)) {
    std::fprintf(stderr, "desktop_screenshots: could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// The Output dialog, About and Render to File as they open, and the window's
// message once an output has been chosen.
bool saveDialogs(DesktopSession& session, const QDir& folder) {
  MainWindow& window = session.app->interface().window();
  bool ok = true;
  session.app->chooseOutput();
  ok = save(*session.app->outputDialog(), folder, QStringLiteral("output-dialog")) && ok;
  session.app->outputDialog()->accept();
  ok = save(window, folder, QStringLiteral("output-chosen")) && ok;
  window.showMessage(QString());
  session.app->showAbout();
  ok = save(*session.app->aboutDialog(), folder, QStringLiteral("about")) && ok;
  session.app->aboutDialog()->reject();
  session.app->interface().perSigViewController().switchAllOff();
  session.app->interface().periodicForm().signalSwitch.setOn(true);
  session.app->interface().perSigViewController().switchAction(
      &session.app->interface().periodicForm().signalSwitch);
  session.app->renderToFile().open();
  ok = save(*session.app->renderToFile().dialog(), folder, QStringLiteral("render-dialog")) && ok;
  session.app->renderToFile().dialog()->reject();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(folder.path());
  const fs::path settings = fs::temp_directory_path() /
                            ("tonvale-shots-" + std::to_string(QCoreApplication::applicationPid()));
  fs::remove_all(settings);
  fs::create_directories(settings);
  bool ok = true;
  {
    tonvale::test::DesktopSetup setup;
    setup.outputSystem = true;
    DesktopSession session(settings, setup);
    session.outputs.outputs = {
        {"default", "Built-in Audio Analog Stereo", "ALSA", 2, true},
        {"pulse", "Built-in Audio Analog Stereo", "ALSA", 2, false},
        {"hw:1,0", "USB Audio Interface", "ALSA", 2, false},
        {"system", "system", "JACK", 2, false},
    };
    session.outputs.ratesTaken[""] = {44100.0, 48000.0, 96000.0};
    MainWindow& window = session.app->interface().window();
    // Some signals on, so the badges show.
    session.app->interface().periodicForm().signalSwitch.setOn(true);
    session.app->interface().perSigViewController().switchAction(
        &session.app->interface().periodicForm().signalSwitch);
    if (!QTest::qWaitForWindowExposed(&window)) {
      std::fprintf(stderr, "desktop_screenshots: the window never showed\n");
      return 1;
    }
    const struct {
      QSize size;
      const char* name;
    } sizes[] = {{MainWindow::kDefaultSize, "default"}, {QSize(1, 1), "small"}};  // the smallest
    const char* const tabs[] = {"periodic", "noise", "sweep"};
    for (const auto& size : sizes) {
      window.resize(size.size);
      for (int tab = 0; tab < 3; ++tab) {
        window.tabs()->setCurrentIndex(tab);
        ok = save(window, folder, QStringLiteral("%1-%2").arg(tabs[tab], size.name)) && ok;
      }
      // The pseudo-random noise shows its sequence lengths.
      window.tabs()->setCurrentIndex(1);
      tonvale::QtNoiseScreenForm& noise = session.app->interface().noiseForm();
      noise.noiseTypeSegControl.setSelectedSegmentIndex(2);
      session.app->interface().noiseViewController().segmentAction(&noise.noiseTypeSegControl);
      ok = save(window, folder, QStringLiteral("noise-psrand-%1").arg(size.name)) && ok;
      noise.noiseTypeSegControl.setSelectedSegmentIndex(0);
      session.app->interface().noiseViewController().segmentAction(&noise.noiseTypeSegControl);
      // Signal B of the periodic tab shows its phase field.
      window.tabs()->setCurrentIndex(0);
      session.app->interface().periodicForm().signalABSegControl.setSelectedSegmentIndex(1);
      session.app->interface().perSigViewController().segmentAction(
          &session.app->interface().periodicForm().signalABSegControl);
      ok = save(window, folder, QStringLiteral("periodic-b-%1").arg(size.name)) && ok;
      session.app->interface().periodicForm().signalABSegControl.setSelectedSegmentIndex(0);
      session.app->interface().perSigViewController().segmentAction(
          &session.app->interface().periodicForm().signalABSegControl);
      // A log sweep from 0 Hz shows the screens' notice bar with its offer.
      window.tabs()->setCurrentIndex(2);
      tonvale::QtSweepScreenForm& sweep = session.app->interface().sweepForm();
      sweep.sweepTypeSegControl.setSelectedSegmentIndex(1);
      session.app->interface().sweepViewController().segmentAction(&sweep.sweepTypeSegControl);
      ok = save(window, folder, QStringLiteral("sweep-log-notice-%1").arg(size.name)) && ok;
      sweep.sweepTypeSegControl.setSelectedSegmentIndex(0);
      session.app->interface().sweepViewController().segmentAction(&sweep.sweepTypeSegControl);

      window.flip();
      window.flipOverlay()->finish();
      ok = save(window, folder, QStringLiteral("info-%1").arg(size.name)) && ok;
      session.app->interface().helpViewController().loadURLWithString("manual.html");
      session.app->interface().infoForm().navigation.pushViewController(
          session.app->interface().infoForm().helpView, true);
      QTest::qWait(300);
      ok = save(window, folder, QStringLiteral("help-%1").arg(size.name)) && ok;
      session.app->interface().infoForm().navigation.popViewController();
      window.flip();
      window.flipOverlay()->finish();
    }
    ok = saveLayoutSheet(session, folder) && ok;
    ok = saveDialogs(session, folder) && ok;
    // The flip half way through.
    window.resize(MainWindow::kDefaultSize);
    window.flip();
    QTest::qWait(330);
    ok = save(window, folder, QStringLiteral("flip-midway")) && ok;
    window.flipOverlay()->finish();
  }
  fs::remove_all(settings);
  return ok ? 0 : 1;
}
