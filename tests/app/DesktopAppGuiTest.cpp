// The desktop app driven through its real widgets on Qt's offscreen platform,
// as a user works it: keys into fields, clicks on switches, segments, tabs and
// rows, with the settings file checked on disk.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/DesktopSession.h"

namespace tonvale::test {

namespace fs = std::filesystem;

// Drives the desktop app through synthetic clicks and key presses, then checks what the widgets
// show, what the generators behind the view controllers hold and, in many tests, what
// settings.json contains. Each test builds its own DesktopSession on folder_, which init() empties
// beforehand and cleanup() removes afterwards. State therefore passes from one session to another
// only where a test opens two on the same folder. The static helpers stand for the user's hands; a
// QVERIFY that fails inside one records the failure and leaves that helper only, not the test that
// called it.
class DesktopAppGuiTest final : public QObject {
  Q_OBJECT

 private:
  // Set by init() before each test. It is the settings folder given to every session of that test.
  fs::path folder_;

  // Reads the disk anew on each call, so it shows what was really written and not what the store
  // holds in memory. A missing or malformed file gives a discarded JSON value here, not an
  // exception.
  static nlohmann::json settingsFile(const fs::path& folder) {
    std::ifstream file(folder / "settings.json");
    return nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  }

  // Focus into the field, replace its text, press Return.
  static void enter(QtTextField& field, const QString& text) {
    // The cast is unchecked: the field passed in must be backed by a QLineEdit.
    auto* edit = static_cast<QLineEdit*>(field.widget());
    // A widget has keyboard focus only while its window is the active one, so without this the
    // hasFocus() check below would fail.
    activate(edit);
    edit->setFocus(Qt::MouseFocusReason);
    QVERIFY(edit->hasFocus());
    // With everything selected the first key replaces the old text; otherwise the new digits would
    // be inserted into it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // Activation is asynchronous, so the request is followed by a wait until the window system has
  // granted it.
  static void activate(QWidget* widget) {
    widget->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
  }

  // A check box takes clicks on its box and caption only, at its left.
  static void click(QWidget* widget) {
    // For a check box the point is 8 pixels from the left edge at half height. The centre of a
    // widely stretched one could lie beyond its caption, and the click would do nothing.
    const QPoint where = qobject_cast<QCheckBox*>(widget) != nullptr
                             ? QPoint(8, widget->height() / 2)
                             : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, where);
  }

  // The tests use index 0 for the periodic, 1 for the noise and 2 for the sweep screen. tabRect()
  // is in the bar's own coordinates, so the click has to go to the bar and not to the tab widget.
  static void clickTab(DesktopSession& session, int index) {
    QTabBar* bar = session.app->interface().window().tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  // A label not yet made and a hidden one both read as an empty string, so comparing with
  // QString() means "no badge shown". isVisible() is also false while any parent is hidden, so the
  // window must be showing.
  static QString badgeOf(QtTabBarItem& item) {
    return item.badgeLabel() != nullptr && item.badgeLabel()->isVisible()
               ? item.badgeLabel()->text()
               : QString();
  }

 private slots:
  // Qt Test calls this before each test function. The process id and the test's name keep the
  // folders of parallel runs and of different tests apart.
  void init() {
    folder_ = fs::temp_directory_path() /
              ("tonvale-gui-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
               QTest::currentTestFunction());
    // Process ids are reused, so a folder left by an interrupted run could bear the same name and
    // bring old settings into this test.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // Runs after a failed test too. The sessions are locals of the test functions, so they are gone
  // before their folder is.
  void cleanup() { fs::remove_all(folder_); }

  void typingAFrequencyAndReturnSetsTheGeneratorAndTheFile() {
    DesktopSession session(folder_);
    QtPeriodicScreenForm& form = session.app->interface().periodicForm();
    enter(form.frequencyTextField, QStringLiteral("440"));
    // Return has taken the text through the view controller to the generator; the field is then
    // rewritten in its display format, "440" becoming "440.000 Hz".
    QCOMPARE(
        session.app->interface().perSigViewController().zebPeriodicSignal().fundamentalFrequency(),
        440.0);
    QCOMPARE(static_cast<QLineEdit*>(form.frequencyTextField.widget())->text(),
             QStringLiteral("440.000 Hz"));
    // Has the store write its values out before the file is read.
    QVERIFY(session.store.synchronize());
    // The fallback 0.0 differs from 440, so a missing key fails the comparison.
    QCOMPARE(settingsFile(folder_).value("PeriodicFrequencyAKey", 0.0), 440.0);

    // Leaving the field applies it too.
    auto* level = static_cast<QLineEdit*>(form.levelPan.levelTextField.widget());
    // enter() would not do here, since its Return would apply the value before the focus moves.
    activate(level);
    level->setFocus(Qt::MouseFocusReason);
    level->selectAll();
    QTest::keyClicks(level, QStringLiteral("25"));
    // Moving the focus to the pan field makes the level field lose it, which is the event under
    // test: 25 % must arrive as an amplitude of 0.25.
    static_cast<QLineEdit*>(form.levelPan.panTextField.widget())->setFocus(Qt::TabFocusReason);
    QCOMPARE(level->text(), QStringLiteral("25.000 %"));
    QCOMPARE(session.app->interface().perSigViewController().zebPeriodicSignal().signalAmplitude(),
             0.25);
  }

  // One switch on the form serves both signals and shows the state of the one chosen by the A/B
  // segments. Picking B must therefore show it off while A plays on, and the badge gathers both.
  void switchingAAndBOnShowsTheirBadge() {
    DesktopSession session(folder_);
    QtPeriodicScreenForm& form = session.app->interface().periodicForm();
    QCOMPARE(badgeOf(form.tabBarItem), QString());
    click(form.signalSwitch.widget());
    QCOMPARE(badgeOf(form.tabBarItem), QStringLiteral("On (A)"));
    click(form.signalABSegControl.segmentButton(1));
    QVERIFY(!form.signalSwitch.isOn());  // B's switch, still off
    click(form.signalSwitch.widget());
    QCOMPARE(badgeOf(form.tabBarItem), QStringLiteral("On (AB)"));
    const ZEBPeriodicSignal& periodic =
        session.app->interface().perSigViewController().zebPeriodicSignal();
    // Checks the generator itself: turning B on has not stopped A.
    QVERIFY(periodic.runningState() != 0 && periodic.runningState2() != 0);
  }

  void pickingAPseudoRandomLengthRebuildsTheSequence() {
    DesktopSession session(folder_);
    clickTab(session, 1);
    QtNoiseScreenForm& form = session.app->interface().noiseForm();
    click(form.noiseTypeSegControl.segmentButton(2));
    auto* list = session.app->interface().window().findChild<QListWidget*>(
        QStringLiteral("sequenceLengthPicker"));
    QVERIFY(list != nullptr && list->isVisible());
    // An exact match, so that a longer number containing the same digits is not picked.
    const QList<QListWidgetItem*> rows = list->findItems(QStringLiteral("48000"), Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    // A row outside the visible part has a rectangle outside the viewport, where a click would
    // miss it. The click goes to the viewport because an item view takes its mouse events there.
    list->scrollToItem(rows.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(rows.front()).center());
    const ZEBNoiseSignal& noise = session.app->interface().noiseViewController().zebNoiseSignal();
    QCOMPARE(noise.sequenceLengthPsRand(), 48000);
    QCOMPARE(noise.currentLengthPsRand(), 48000);
    QVERIFY(session.store.synchronize());
    QCOMPARE(settingsFile(folder_).value("NoiseSequenceLengthPsRndKey", 0.0), 48000.0);
  }

  void theSweepSwitchTurnsItselfOffAtTheEndOfASingleSweep() {
    DesktopSession session(folder_);
    clickTab(session, 2);
    QtSweepScreenForm& form = session.app->interface().sweepForm();
    // A click toggles, so it is made only when repeat is on; a repeating sweep would never reach
    // an end.
    if (form.repeatSwitch.isOn()) click(form.repeatSwitch.widget());
    click(form.sweepDurationTypeSegControl.segmentButton(1));
    enter(form.sweepDurationTextField, QStringLiteral("480"));
    click(form.signalSwitch.widget());
    QCOMPARE(badgeOf(form.tabBarItem), QStringLiteral("On"));
    // The render thread's part: blocks of the mix until the sweep has ended.
    std::array<int32_t, 256> left{};
    std::array<int32_t, 256> right{};
    // 8 blocks of 256 make 2048 frames, enough to run past the end of the sweep of 480 entered
    // above.
    for (int block = 0; block < 8; ++block) {
      session.app->controller().fillBufferChannel1(left.data(), right.data(), 256, 1);
    }
    // The switch is turned off by the app, not by a click. The QTRY macro runs the event loop
    // while it polls, which lets that change arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!form.signalSwitch.isOn(), 10000);
    QCOMPARE(badgeOf(form.tabBarItem), QString());
  }

  // The notice sits in the window's bar, with the button that takes the offer
  // and the one that closes it; only the offer changes the frequency.
  void aLogSweepFromZeroHertzOffersTwentyHertzInTheNoticeBar() {
    DesktopSession session(folder_);
    clickTab(session, 2);
    QtSweepScreenForm& form = session.app->interface().sweepForm();
    QtNoticeBar& bar = session.app->interface().window().screenNoticeBar();
    const ZEBSweptSine& sweep = session.app->interface().sweepViewController().zebSweptSine();
    QVERIFY(!bar.widget()->isVisible());
    click(form.sweepTypeSegControl.segmentButton(1));
    QVERIFY(bar.widget()->isVisible());
    QVERIFY(bar.textLabel()->text().contains(QStringLiteral("0 Hz")));
    QCOMPARE(bar.offerButton()->text(), QStringLiteral("Use 20 Hz"));
    // The notice alone must leave the frequency as it was. A logarithmic sweep cannot start from
    // zero, as no ratio leads from 0 to a higher frequency.
    QCOMPARE(sweep.bottomFrequency(), 0.0);

    click(bar.offerButton());
    QVERIFY(!bar.widget()->isVisible());
    QCOMPARE(sweep.bottomFrequency(), 20.0);
    QCOMPARE(static_cast<QLineEdit*>(form.lowFreqTextField.widget())->text(),
             QStringLiteral("20.000 Hz"));
    QVERIFY(session.store.synchronize());
    QCOMPARE(settingsFile(folder_).value("SweepLowerFrequencyKey", -1.0), 20.0);

    // Typing 0 brings the notice back, this time to be closed: that must hide the bar and keep 0
    // Hz.
    enter(form.lowFreqTextField, QStringLiteral("0"));
    QVERIFY(bar.widget()->isVisible());
    click(bar.closeButton());
    QVERIFY(!bar.widget()->isVisible());
    QCOMPARE(sweep.bottomFrequency(), 0.0);
  }

  void theStoredTabComesBackAfterARestart() {
    {
      // The inner block ends the first session before the second one opens the same folder, as a
      // restart would.
      DesktopSession first(folder_);
      QCOMPARE(first.app->interface().window().tabs()->currentIndex(), 0);
      clickTab(first, 2);
      // Read with no synchronize() before it: the choice of a tab must be on disk at once.
      QCOMPARE(settingsFile(folder_).value("ZEKSelectedGeneratorKey", -1), 2);
    }
    DesktopSession second(folder_);
    QCOMPARE(second.app->interface().window().tabs()->currentIndex(), 2);
  }

  void twoFlipsReturnToTheTabs() {
    DesktopSession session(folder_);
    MainWindow& window = session.app->interface().window();
    click(window.infoButton());
    QVERIFY(window.isInfoViewInWindow());
    QCOMPARE(window.lastFlipTransition(), MainWindow::kTransitionFlipFromRight);
    click(session.app->interface().infoForm().doneButton());
    QVERIFY(window.isTabBarViewInWindow());
    QCOMPARE(window.lastFlipTransition(), MainWindow::kTransitionFlipFromLeft);
  }

  void theHelpRowOpensTheBundledManual() {
    DesktopSession session(folder_);
    click(session.app->interface().window().infoButton());
    QtInfoScreenForm& info = session.app->interface().infoForm();
    // The row is found by position, so its text is checked before the click; a reordered table
    // then fails there and not later on a wrong page.
    QtTableViewCell* helpRow = info.infoOptionsTableView.shownCell(IndexPath{1, 0});
    QVERIFY(helpRow != nullptr);
    QCOMPARE(QString::fromStdString(helpRow->text()), QStringLiteral("View online help"));
    click(helpRow->frameWidget());
    QCOMPARE(info.navigation.topPage(), info.helpView.widget());
    QTextBrowser* browser = info.helpWebView.browser();
    // The page loads asynchronously. The file name shows only which page was asked for, so the
    // text is checked as well.
    QTRY_VERIFY_WITH_TIMEOUT(browser->source().fileName() == QStringLiteral("manual.html"), 10000);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Sequence length")));
    QVERIFY(!session.app->interface().helpViewController().progressIndicator()->isAnimating());

    // Back on the information screen, no row stays highlighted.
    info.navigation.popViewController();
    QVERIFY(!info.infoOptionsTableView.indexPathForSelectedRow().has_value());
  }

  void anUnreachableAddressShowsTheErrorPage() {
    DesktopSession session(folder_);
    ZEKHelpWebViewController& help = session.app->interface().helpViewController();
    // Port 9 (discard) of this machine: nothing listens, the connection is refused.
    help.loadURLWithString("http://127.0.0.1:9/help.html");
    // Checked before the event loop runs again, so the refusal has not yet been handled and the
    // indicator must still be turning.
    QVERIFY(help.progressIndicator()->isAnimating());
    QTextBrowser* browser = session.app->interface().infoForm().helpWebView.browser();
    QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains(QStringLiteral("An error occurred:")),
                             20000);
    QVERIFY(!help.progressIndicator()->isAnimating());
    QVERIFY(help.progressIndicator()->isHidden());
  }

  void anOpenedAddressIsTakenUpToFiftyCharacters() {
    DesktopSession session(folder_);
    const Tonvale_TouchAppDelegate& controller = session.app->controller();
    // "tonvale:" is 8 characters, and 42 more make exactly 50, the longest address taken; one
    // further "x" is refused.
    const std::string fifty = "tonvale:" + std::string(42, 'x');
    QVERIFY(controller.applicationHandleOpenURL(fifty));
    QVERIFY(!controller.applicationHandleOpenURL(fifty + "x"));
    QVERIFY(!controller.applicationHandleOpenURL(std::nullopt));
    // Characters, not bytes: 50 two-byte letters are 50 characters.
    std::string accented;
    // In UTF-8 this makes 100 bytes, so a limit counted in bytes would refuse it.
    for (int k = 0; k < 50; ++k) accented += "\u00e9";
    QVERIFY(controller.applicationHandleOpenURL(accented));
  }

  // Through the Output dialog as a user does it: the output plays at the rate
  // the screens are given, whichever of device and rate changed. The scripted
  // sound card takes 44.1, 48 and 96 kHz on the default output and runs the
  // "Interface" at 44.1 kHz whatever it is asked.
  void theOutputRunsAtTheRateTheScreensAreGiven() {
    DesktopSession session(folder_);
    // Stands for the hardware's answer: given the device and the rate asked for, it returns the
    // rate the output really runs at. Asking the default output for anything but 44100 or 96000
    // gives 48000.
    session.backend.outputRate = [](const std::string& device, double preferred) {
      if (device == "Interface") return 44100.0;
      return preferred == 44100.0 || preferred == 96000.0 ? preferred : 48000.0;
    };
    // One visit to the dialog: the device and rate chosen, and the rate that must result. `what`
    // names the row when a check fails.
    struct Change {
      const char* what;
      QString device;
      double rate;
      double expected;
    };
    // The order matters, since each row starts from the state the one before it left. "Device
    // alone", for instance, changes only the device because the previous row already set 44100.
    const std::array changes{
        Change{"rate alone", QString(), 96000.0, 96000.0},
        Change{"rate alone, back down", QString(), 44100.0, 44100.0},
        Change{"device alone", QStringLiteral("Interface"), 44100.0, 44100.0},
        Change{"device and a rate it refuses", QStringLiteral("Interface"), 96000.0, 44100.0},
        Change{"device and rate", QString(), 96000.0, 96000.0},
    };
    for (const Change& change : changes) {
      session.app->chooseOutput();
      OutputDialog* dialog = session.app->outputDialog();
      QVERIFY(dialog != nullptr && dialog->isVisible());
      QComboBox* devices = dialog->deviceBox();
      // The dialog may not list the device; without a row of its own, findData() would give -1 and
      // the box would have no selection.
      if (devices->findData(change.device) < 0) devices->addItem(change.device, change.device);
      devices->setCurrentIndex(devices->findData(change.device));
      dialog->rateBox()->setCurrentIndex(dialog->rateBox()->findData(change.rate));
      dialog->accept();
      const ZEKAURemoteIODevice& device = session.app->controller().auRemoteIO();
      QVERIFY2(session.app->controller().auRemoteIO().isRunning(), change.what);
      QVERIFY2(!session.backend.initializedRates().empty(), change.what);
      QCOMPARE(session.backend.initializedRates().back(), change.expected);
      QCOMPARE(device.sampleRate(), change.expected);
      QCOMPARE(session.app->interface().perSigViewController().zebPeriodicSignal().sampleRate(),
               change.expected);
      QCOMPARE(session.app->interface().sweepViewController().zebSweptSine().sampleRate(),
               change.expected);
      // The store keeps the rate asked for, not the one obtained: in the fourth row it holds 96000
      // while the output runs at 44100.
      QCOMPARE(session.store.floatForKey("ZEKPreferredSampleRateKey"),
               static_cast<float>(change.rate));
      QCOMPARE(QString::fromStdString(
                   session.store.objectForKey("ZEKAudioOutputDeviceKey").get<std::string>()),
               change.device);
    }
    // Every screen was told the last rate: the sweep's limit is half of it.
    enter(session.app->interface().sweepForm().highFreqTextField, QStringLiteral("40000"));
    // 40000 lies under 48000, half of 96000, but above 24000 and 22050, the halves of the lower
    // rates. It is accepted only if the sweep knows the last rate.
    QCOMPARE(session.app->interface().sweepViewController().zebSweptSine().topFrequency(), 40000.0);
  }

  // An output choice whose unit cannot be made says in the notice bar which
  // step failed, until a choice plays.
  void aFailedStepIsNamedInTheNoticeBar() {
    DesktopSession session(folder_);
    QLabel* notices = session.app->interface().window().noticeLabel();
    // Accepting the dialog unchanged is enough to have the output set up again. The status is
    // refreshed by hand so that the notice is current when it is read.
    const auto choose = [&session] {
      session.app->chooseOutput();
      session.app->outputDialog()->accept();
      session.app->refreshStatus();
    };
    // The scripted answer stays in force until it is replaced below, and its number must reappear
    // in the notice.
    session.backend.answer("unit.initialize", -50);
    choose();
    QVERIFY(!session.app->controller().auRemoteIO().isRunning());
    QVERIFY2(notices->text().contains(QStringLiteral(
                 "Audio is stopped: Couldn't initialize the remote I/O unit: status -50.")),
             qPrintable(notices->text()));
    session.backend.answer("unit.initialize", 0);
    choose();
    QVERIFY(session.app->controller().auRemoteIO().isRunning());
    QVERIFY2(!notices->text().contains(QStringLiteral("Audio is stopped")),
             qPrintable(notices->text()));
  }

  void theFadeSwitchIsKeptAndReachesEveryGenerator() {
    {
      DesktopSession session(folder_);
      MainInterface& ui = session.app->interface();
      QAction* fade = ui.window().fadeAction();
      QVERIFY(!fade->isChecked());
      QCOMPARE(ui.perSigViewController().generator()->fadeSeconds(), 0.0);
      fade->trigger();
      QVERIFY(fade->isChecked());
      // The three controllers have different types, so each is cast to their common base to fit in
      // one list.
      for (ZEKchGenViewController* screen :
           {static_cast<ZEKchGenViewController*>(&ui.perSigViewController()),
            static_cast<ZEKchGenViewController*>(&ui.noiseViewController()),
            static_cast<ZEKchGenViewController*>(&ui.sweepViewController())}) {
        QCOMPARE(screen->generator()->fadeSeconds(), 0.01);
      }
      // The file holds milliseconds and the generators take seconds: 10 in the file is 0.01 in
      // fadeSeconds().
      QCOMPARE(settingsFile(folder_)["TonvaleFadeMilliseconds"].get<int>(), 10);
    }
    DesktopSession again(folder_);
    QVERIFY(again.app->interface().window().fadeAction()->isChecked());
    QCOMPARE(again.app->interface().sweepViewController().generator()->fadeSeconds(), 0.01);
    again.app->interface().window().fadeAction()->trigger();
    QCOMPARE(again.app->interface().noiseViewController().generator()->fadeSeconds(), 0.0);
  }

  // A save that fails (here the settings folder has become a plain file,
  // which stops root as well) is said in the notice bar until one works.
  void aFailedSaveShowsInTheNoticeBarUntilASaveWorks() {
    DesktopSession session(folder_);
    QLabel* notices = session.app->interface().window().noticeLabel();
    fs::remove_all(folder_);
    std::ofstream(folder_.string()) << "not a folder";
    // Changing the tab is what triggers a save, which now fails.
    clickTab(session, 1);
    session.app->refreshStatus();
    QVERIFY2(notices->text().contains(QStringLiteral("The settings cannot be saved to")),
             qPrintable(notices->text()));
    fs::remove(folder_);
    fs::create_directories(folder_);
    // A different tab from before, because clicking the current one changes nothing and would save
    // nothing.
    clickTab(session, 2);
    session.app->refreshStatus();
    QVERIFY2(!notices->text().contains(QStringLiteral("cannot be saved")),
             qPrintable(notices->text()));
    QCOMPARE(settingsFile(folder_)["ZEKSelectedGeneratorKey"].get<int>(), 2);
  }

  void theStatusLineSaysWhenTheSettingsFileWasSetAside() {
    {
      // The block closes the stream, so the broken text is on disk before the session reads it.
      std::ofstream damaged(folder_ / "settings.json");
      damaged << "{ not json";
    }
    DesktopSession session(folder_);
    QLabel* notices = session.app->interface().window().noticeLabel();
    QVERIFY(notices->text().contains(QStringLiteral("settings")));
  }
};

}  // namespace tonvale::test

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// after it is needed because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tonvale::test::DesktopAppGuiTest)
#include "DesktopAppGuiTest.moc"
