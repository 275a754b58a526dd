// The window's desktop conventions driven through its real widgets on Qt's
// offscreen platform: a layout that holds still, links that always go
// somewhere, About, Quit and Close Window, the Output dialog, Render to File
// (against tonvale render's own file), Stop All and the frequency fields' step
// keys.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <array>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/WindowRenderCommand.h"
#include "tests/app/DesktopSession.h"
#include "tests/app/ScriptedOutputSystem.h"

namespace tonvale::test {

namespace fs = std::filesystem;

namespace {

// The stored value of `key`, 0 while the file or the key is not there.
double storedNumber(const fs::path& folder, const char* key) {
  // A missing, empty or half-written file makes parse() return a discarded value, not an
  // exception, because exceptions are turned off here. The is_object() test below then turns that
  // into 0.
  std::ifstream file(folder / "settings.json");
  const nlohmann::json stored = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  // value() converts to the type of its default, so the 0.0 has to stay a double: with a plain 0,
  // a stored 440.5 would come back as 440.
  return stored.is_object() ? stored.value(key, 0.0) : 0.0;
}

std::string fileBytes(const fs::path& path) {
  // A file that cannot be opened gives an empty string, so two missing files compare as equal. The
  // render test checks the size first for that reason.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void activate(QWidget* widget) {
  // Keyboard focus exists only in the active window, so without this hasFocus() in type() would be
  // false. As in the other helpers, a failing QVERIFY records the failure and returns from the
  // helper only; the calling test carries on.
  widget->window()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(widget->window()));
}

QLineEdit* edit(QtTextField& field) {
  // The cast is not checked at run time: it holds only as long as the field's widget is a
  // QLineEdit.
  return static_cast<QLineEdit*>(field.widget());
}

// Focus into the field and replace its text, without confirming it.
void type(QtTextField& field, const QString& text) {
  QLineEdit* line = edit(field);
  activate(line);
  line->setFocus(Qt::MouseFocusReason);
  QVERIFY(line->hasFocus());
  // With the whole text selected, the first key typed replaces it. Without this, typing 440 would
  // add the digits to what the field already holds.
  line->selectAll();
  QTest::keyClicks(line, text);
}

void enter(QtTextField& field, const QString& text) {
  type(field, text);
  // type() alone leaves the text pending; Return confirms it. Tests that want a pending edit call
  // type(), the others enter().
  QTest::keyClick(edit(field), Qt::Key_Return);
}

// A check box takes clicks on its box and caption only, at its left.
void click(QWidget* widget) {
  // A check box 200 wide and 20 high is clicked at (8, 10), not at its centre (99, 9), which may
  // lie right of a short caption.
  const QPoint where = qobject_cast<QCheckBox*>(widget) != nullptr ? QPoint(8, widget->height() / 2)
                                                                   : widget->rect().center();
  QTest::mouseClick(widget, Qt::LeftButton, {}, where);
}

void showTab(DesktopSession& session, int index) {
  QTabBar* bar = session.app->interface().window().tabs()->tabBar();
  // The tab is changed by a click on the tab bar, as a user does it, and the check below makes
  // sure that the click arrived. Fields of another tab can take focus only after this.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  QCOMPARE(session.app->interface().window().tabs()->currentIndex(), index);
}

void switchOn(QtSwitch& control) {
  // A click toggles, so one on a switch that is already on would turn it off. The test before it
  // lets callers ask for "on" whatever the state.
  if (!control.isOn()) click(control.widget());
  QVERIFY(control.isOn());
}

QString badgeOf(QtTabBarItem& item) {
  // Only the text is asked, not whether the label is visible. An empty result therefore means that
  // there is no label or that its text is empty.
  return item.badgeLabel() != nullptr ? item.badgeLabel()->text() : QString();
}

// Every signal on, each by its switch: A and B, the pseudo-random noise, the
// sweep.
void switchEverythingOn(DesktopSession& session) {
  // The periodic tab has one switch for two signals, acting on the selected segment, so A is
  // switched on before segment 1 selects B. Callers get the window back on the sweep tab with B
  // still selected on the periodic one, and some checks depend on that.
  MainInterface& ui = session.app->interface();
  showTab(session, 0);
  switchOn(ui.periodicForm().signalSwitch);
  click(ui.periodicForm().signalABSegControl.segmentButton(1));
  switchOn(ui.periodicForm().signalSwitch);
  showTab(session, 1);
  click(ui.noiseForm().noiseTypeSegControl.segmentButton(2));
  switchOn(ui.noiseForm().signalSwitch);
  showTab(session, 2);
  switchOn(ui.sweepForm().signalSwitch);
}

// The scripted output system is off by default, and the app is then given none. The tests of the
// Output dialog need it, so they build their sessions with this.
DesktopSetup withOutputSystem() {
  DesktopSetup setup;
  setup.outputSystem = true;
  return setup;
}

// This asks the signals behind the view controllers, not the switches in the window, so a test can
// check that the two agree.
bool anythingOn(DesktopSession& session) {
  MainInterface& ui = session.app->interface();
  return ui.perSigViewController().zebPeriodicSignal().isOn() ||
         ui.noiseViewController().zebNoiseSignal().isOn() ||
         ui.sweepViewController().zebSweptSine().isOn();
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init() before it and cleanup() after
// it. The tests share nothing but the folder's path: each builds its own DesktopSession there, and
// building a second one on the same folder plays a restart of the app.
class DesktopWindowGuiTest final : public QObject {
  Q_OBJECT

 private:
  // Holds settings.json and whatever files the running test renders. The path is new for each
  // test.
  fs::path folder_;

 private slots:
  void init() {
    // The process id keeps two runs at the same time apart and the slot's name keeps the tests
    // apart, for example tonvale-window-4711-stopAllSwitchesEverySignalOff.
    folder_ = fs::temp_directory_path() /
              ("tonvale-window-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
               QTest::currentTestFunction());
    // A process id can come round again, so a folder left by a run that was killed is removed
    // first. Old settings in it would change the defaults that the tests start from.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // This runs after the test function has returned, also when a check in it failed. The session is
  // local to the test, so it has ended and saved before its folder goes.
  void cleanup() { fs::remove_all(folder_); }

  // Badges come and go without a tab moving; the fields stand at one place on
  // every tab; at the smallest size every caption and button shows whole.
  void theTabsAndFieldsHoldStillAndNothingIsCut() {
    DesktopSession session(folder_);
    MainWindow& window = session.app->interface().window();
    QTabBar* bar = window.tabs()->tabBar();
    // Each call reads the rectangles afresh, so the same lambda gives the state before the badges
    // and the state after them.
    const auto tabRects = [bar] {
      std::array<QRect, 3> rects;
      for (int i = 0; i < 3; ++i) rects[static_cast<size_t>(i)] = bar->tabRect(i);
      return rects;
    };
    const std::array<QRect, 3> withoutBadges = tabRects();
    // Measured in window coordinates, so a tab bar that grew taller for a badge would show as a
    // page pushed down. After switchEverythingOn() the current page is the sweep's, so the later
    // comparison also holds the pages to one common corner.
    const QPoint pageCorner = window.tabs()->currentWidget()->mapTo(&window, QPoint(0, 0));
    switchEverythingOn(session);
    // Shows that the badges really came up, in the widest form on the first tab. Without it the
    // unchanged rectangles below would prove nothing.
    QCOMPARE(badgeOf(session.app->interface().periodicForm().tabBarItem),
             QStringLiteral("On (AB)"));
    QCOMPARE(tabRects(), withoutBadges);
    QCOMPARE(window.tabs()->currentWidget()->mapTo(&window, QPoint(0, 0)), pageCorner);

    MainInterface& ui = session.app->interface();
    // The level field stands on all three tabs, which makes it the one to compare between them.
    const std::array<QWidget*, 3> fields = {edit(ui.periodicForm().levelPan.levelTextField),
                                            edit(ui.noiseForm().levelPan.levelTextField),
                                            edit(ui.sweepForm().levelPan.levelTextField)};
    window.resize(1, 1);  // the smallest the window goes
    QTest::qWait(50);
    // The window must have refused 1 x 1 in both directions. If it had no minimum size, the checks
    // for cut text below would measure a layout that nobody sees.
    QVERIFY(window.width() > 1 && window.height() > 1);
    std::array<int, 3> fieldColumn{};
    for (int tab = 0; tab < 3; ++tab) {
      // A page that has not been shown may still have its old geometry. Events are processed after
      // the change of tab so that the layout is done before positions and widths are read.
      window.tabs()->setCurrentIndex(tab);
      QApplication::processEvents();
      QWidget* page = window.tabs()->currentWidget();
      fieldColumn[static_cast<size_t>(tab)] =
          fields[static_cast<size_t>(tab)]->mapTo(page, QPoint(0, 0)).x();
      for (QWidget* widget : page->findChildren<QWidget*>()) {
        const bool hasText = qobject_cast<QLabel*>(widget) != nullptr ||
                             qobject_cast<QAbstractButton*>(widget) != nullptr;
        // A hidden control need not have been laid out, so its width says nothing. Text fields are
        // left out above, as they scroll what does not fit.
        if (!hasText || !widget->isVisible()) continue;
        // The size hint is the width that the whole text needs: a label with a hint of 120 pixels
        // that gets 110 fails here. Only the width is compared, not the height.
        QVERIFY2(widget->width() >= widget->sizeHint().width(),
                 qPrintable(widget->objectName() + QStringLiteral(" is cut")));
      }
    }
    QCOMPARE(fieldColumn[1], fieldColumn[0]);
    QCOMPARE(fieldColumn[2], fieldColumn[0]);
    for (int tab = 0; tab < 3; ++tab) {
      // The tab bar and the button have different parents, so both are mapped to the window before
      // they are compared. topRight() is the last pixel inside the tab: a tab over pixels 0 to 99
      // passes with a button that starts at 100.
      QVERIFY(bar->mapTo(&window, bar->tabRect(tab).topRight()).x() <
              window.infoButton()->mapTo(&window, QPoint(0, 0)).x());
    }
  }

  // A link no browser takes: a page of the manual opens in the window's own
  // help viewer, an outside address is shown in the notice bar; one a
  // browser takes goes there alone.
  void aLinkNoBrowserTakesStillGoesSomewhere() {
    // One support address, whether a browser takes it, and where the click must lead. Empty
    // expectations count too: they say that the help viewer stays closed or that no notice
    // appears.
    struct Case {
      const char* what;
      const char* supportAddress;
      bool browserTakesIt;
      QString helpPageFragment;  // empty: the help viewer is not shown
      QString notice;            // in the notice bar
    };
    const std::array cases{
        Case{"a manual page, no browser", "manual.html#support", false, "support", QString()},
        Case{"an outside page, no browser", "https://example.org/support", false, QString(),
             "No web browser was found to open https://example.org/support"},
        Case{"a manual page a browser takes", "manual.html#support", true, QString(), QString()},
    };
    for (const Case& c : cases) {
      {
        // The inner block closes the stream, so the text is on disk before the session below opens
        // the file. The session of the previous case ended with its pass of the loop, so it cannot
        // write over this.
        std::ofstream settings(folder_ / "settings.json");
        settings << nlohmann::json{{"InfoSupportPageAddressKey", c.supportAddress}}.dump();
      }
      DesktopSession session(folder_);
      MainInterface& ui = session.app->interface();
      std::vector<QUrl> opened;
      // This takes the place of starting a real browser. The address is recorded, and calling
      // noBrowser at once plays a desktop that has none; not calling it counts as the page having
      // been taken.
      ui.externalBrowser().setOpener(
          [&opened, &c](const QUrl& address, const std::function<void()>& noBrowser) {
            opened.push_back(address);
            if (!c.browserTakesIt) noBrowser();
          });
      click(ui.window().infoButton());
      // Ends the flip at once, so the row can be clicked without waiting for the animation.
      ui.window().flipOverlay()->finish();
      QtTableViewCell* supportRow = ui.infoForm().infoOptionsTableView.shownCell(IndexPath{1, 1});
      QVERIFY2(supportRow != nullptr, c.what);
      // The row is found by position, so its caption is checked before the click. A changed order
      // of the table then fails here and not with a puzzling result further down.
      QCOMPARE(QString::fromStdString(supportRow->text()), QStringLiteral("View app support"));
      click(supportRow->frameWidget());
      // The address goes to the browser exactly once in every case, also when the help viewer or
      // the notice bar takes over afterwards.
      QCOMPARE(opened.size(), size_t{1});
      const bool helpShown = ui.infoForm().navigation.topPage() == ui.infoForm().helpView.widget();
      QVERIFY2(helpShown == !c.helpPageFragment.isEmpty(), c.what);
      if (helpShown) {
        QTextBrowser* browser = ui.infoForm().helpWebView.browser();
        // The page may load after the click has returned, so the source is polled for up to ten
        // seconds. The fragment is read only once the right page is there.
        QTRY_VERIFY_WITH_TIMEOUT(browser->source().fileName() == QStringLiteral("manual.html"),
                                 10000);
        QCOMPARE(browser->source().fragment(), c.helpPageFragment);
      }
      // Any text starts with an empty one, so this line alone would let an unexpected notice
      // through. The next line closes that gap: the message must be empty exactly when the
      // expected notice is.
      QVERIFY2(ui.window().message().startsWith(c.notice), c.what);
      QVERIFY2(ui.window().message().isEmpty() == c.notice.isEmpty(), c.what);
      if (!c.notice.isEmpty()) {
        QVERIFY(ui.window().noticeLabel()->isVisible());
        QVERIFY(ui.window().noticeLabel()->text().contains(c.supportAddress));
        click(ui.window().dismissButton());
        QVERIFY(!ui.window().noticeLabel()->isVisible());
      }
    }
  }

  void aboutShowsTheVersionTheCompilerAndTheLibraries() {
    DesktopSession session(folder_);
    session.app->interface().window().menus().action(WindowMenus::Command::about)->trigger();
    AboutDialog* about = session.app->aboutDialog();
    QVERIFY(about != nullptr && about->isVisible());
    const QString text = about->text();
    // The line break belongs to what is looked for: without it, a version of 1.2 would also be
    // found in 1.2.1.
    QVERIFY2(text.contains(QStringLiteral("Version: " TONVALE_VERSION "\n")), qPrintable(text));
    // Only the beginnings are compared, so a newer minor release of a library does not break the
    // test. The compiler and the major versions are fixed by it, though.
    for (const char* expected :
         {"Compiler: GCC ", "Qt: 6.", "PortAudio: PortAudio V19", "libsndfile: libsndfile-1."}) {
      QVERIFY2(text.contains(QString::fromLatin1(expected)), qPrintable(text));
    }
  }

  // The store saves an hour after a change, so only the window's end can
  // have written the frequency by then.
  void quitAndCloseWindowSaveTheSettings() {
    for (const int key : {Qt::Key_Q, Qt::Key_W}) {
      // The pass before left 440 in this file, which would make the check for 0 below fail.
      fs::remove(folder_ / "settings.json");
      DesktopSetup slowSaves;
      slowSaves.store.saveDelay = std::chrono::hours(1);
      DesktopSession session(folder_, slowSaves);
      MainWindow& window = session.app->interface().window();
      enter(session.app->interface().periodicForm().frequencyTextField, QStringLiteral("440"));
      // Nothing has been written yet, and a missing file or key reads as 0.
      QCOMPARE(storedNumber(folder_, "PeriodicFrequencyAKey"), 0.0);
      QTest::keyClick(&window, static_cast<Qt::Key>(key), Qt::ControlModifier);
      QVERIFY(!window.isVisible());
      // Read while the session still exists, so the save must come from the closing window. One
      // made by the session's destructor would be too late to count.
      QCOMPARE(storedNumber(folder_, "PeriodicFrequencyAKey"), 440.0);
    }
  }

  // The list by readable names, the system default first and marked, the
  // rates of the chosen output, the buffer size kept; after OK the status line
  // and the notice bar say what the output runs at, and in words when that is
  // another rate than asked. The scripted sound card runs the USB interface
  // at 48 kHz whatever it is asked.
  void theOutputDialogListsReadableOutputsRatesAndTheBufferSize() {
    // The outputs are filled in after the app has launched, so the dialog has to read the list
    // when it opens. The default stands third here on purpose: the dialog must bring it to the
    // top.
    const auto setUp = [](DesktopSession& session) {
      session.outputs.outputs = {
          {"pulse", "Built-in Audio Analog Stereo", "ALSA", 2, false},
          {"hw:1,0", "USB Interface", "ALSA", 2, false},
          {"default", "Built-in Audio Analog Stereo", "ALSA", 2, true},
          {"system", "system", "JACK", 2, false},
      };
      session.outputs.ratesTaken["hw:1,0"] = {48000.0, 96000.0};
      // This decides what a stream really runs at, apart from the rates an output says it takes.
      // The USB interface lists 96000 Hz and still runs at 48000, and that is the case the notice
      // has to explain.
      session.backend.outputRate = [](const std::string& device, double asked) {
        return device == "hw:1,0" ? 48000.0 : asked;
      };
    };
    {
      DesktopSession session(folder_, withOutputSystem());
      setUp(session);
      session.app->interface()
          .window()
          .menus()
          .action(WindowMenus::Command::chooseOutput)
          ->trigger();
      OutputDialog* dialog = session.app->outputDialog();
      QVERIFY(dialog != nullptr && dialog->isVisible());
      QComboBox* devices = dialog->deviceBox();
      // Two outputs share one name, so the one that is not the default carries its identifier,
      // (pulse), to tell them apart.
      const QStringList expected{
          QStringLiteral("Built-in Audio Analog Stereo \u00b7 ALSA \u00b7 2 ch (system default)"),
          QStringLiteral("Built-in Audio Analog Stereo (pulse) \u00b7 ALSA \u00b7 2 ch"),
          QStringLiteral("USB Interface \u00b7 ALSA \u00b7 2 ch"),
          QStringLiteral("system \u00b7 JACK \u00b7 2 ch")};
      QStringList shown;
      for (int i = 0; i < devices->count(); ++i) shown << devices->itemText(i);
      QCOMPARE(shown, expected);
      QCOMPARE(devices->itemData(0).toString(), QString());  // follows the default
      QCOMPARE(devices->currentIndex(), 0);
      // No rates were listed for the default output, and then the offered ones can all be chosen.
      QVERIFY(dialog->rateEnabled(44100.0) && dialog->rateEnabled(192000.0));

      // An output that takes fewer rates: the others cannot be chosen, and
      // the rate asked moves to the nearest it takes.
      dialog->rateBox()->setCurrentIndex(dialog->rateBox()->findData(44100.0));
      devices->setCurrentIndex(devices->findData(QStringLiteral("hw:1,0")));
      for (const double rate : OutputDialog::offeredRates()) {
        QCOMPARE(dialog->rateEnabled(rate), rate == 48000.0 || rate == 96000.0);
      }
      // 44100 is 3900 away from 48000 but 51900 away from 96000, so the choice moves to 48000.
      QCOMPARE(dialog->rateBox()->currentData().toDouble(), 48000.0);
      // 96000 is asked for because the interface lists it but does not run at it. With 48000 there
      // would be no difference to report.
      dialog->rateBox()->setCurrentIndex(dialog->rateBox()->findData(96000.0));

      QSpinBox* buffer = dialog->bufferBox();
      QCOMPARE(buffer->value(), 1024);
      QCOMPARE(buffer->minimum(), 64);
      QCOMPARE(buffer->maximum(), 8192);
      buffer->stepDown();  // a step halves
      QCOMPARE(buffer->value(), 512);
      buffer->setValue(256);
      click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
      QCOMPARE(session.outputs.framesPerBuffer, 256U);
      // The last entry is the stream opened on OK. It holds the rate that came about, not the
      // 96000 that was asked for.
      QCOMPARE(session.backend.initializedRates().back(), 48000.0);
      const QString status = session.app->interface().window().statusLabel()->text();
      QVERIFY2(status.contains(QStringLiteral("48000 Hz \u00b7 256 frames")), qPrintable(status));
      const QString notice = session.app->interface().window().noticeLabel()->text();
      QVERIFY2(notice.contains(QStringLiteral("at 48000 Hz with 256 frames per buffer")),
               qPrintable(notice));
      QVERIFY2(notice.contains(QStringLiteral("cannot run at the 96000 Hz asked for")),
               qPrintable(notice));
    }
    // Remembered: the next start makes its output with it, and the dialog shows it.
    DesktopSession again(folder_, withOutputSystem());
    setUp(again);
    // The first session ended with its block, so this value has come through the settings file.
    QCOMPARE(DesktopApp::storedFramesPerBuffer(again.store), 256U);
    again.app->chooseOutput();
    QCOMPARE(again.app->outputDialog()->bufferBox()->value(), 256);
    // The remembered choice is compared by the output's identifier, not by the text shown, which
    // can be the same for two outputs.
    QCOMPARE(again.app->outputDialog()->deviceBox()->currentData().toString(),
             QStringLiteral("hw:1,0"));
    // A rate the output takes gives no words about another rate.
    again.app->outputDialog()->rateBox()->setCurrentIndex(
        again.app->outputDialog()->rateBox()->findData(48000.0));
    again.app->outputDialog()->accept();
    QVERIFY(!again.app->interface().window().noticeLabel()->text().contains(
        QStringLiteral("cannot run")));
  }

  // Channel 1 and channel 2 on any output channel of the chosen output, or
  // none; a routing that plays nothing or puts both on one channel cannot be
  // taken. The choice reaches the streams opened from then on, the status
  // line says it, and the next start opens its first stream with it.
  void theOutputDialogRoutesTheChannels() {
    const auto setUp = [](DesktopSession& session) {
      session.outputs.outputs = {
          {"default", "Built-in Audio Analog Stereo", "ALSA", 2, true},
          {"hw:2,0", "Eight-Channel Interface", "ALSA", 8, false},
      };
    };
    const auto offered = [](QComboBox* box) {
      QStringList texts;
      for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
      return texts;
    };
    {
      DesktopSession session(folder_, withOutputSystem());
      setUp(session);
      // Before a choice is made the routing is the default one, which the dialog shows further
      // down as channel 1 on output 1 and channel 2 on output 2.
      QCOMPARE(session.outputs.routing, ChannelRouting{});
      session.app->chooseOutput();
      OutputDialog* dialog = session.app->outputDialog();
      QCOMPARE(offered(dialog->channel1Box()),
               (QStringList{QStringLiteral("Output 1"), QStringLiteral("Output 2"),
                            QStringLiteral("None")}));
      QCOMPARE(dialog->channel1Box()->currentData().toInt(), 1);
      QCOMPARE(dialog->channel2Box()->currentData().toInt(), 2);
      dialog->deviceBox()->setCurrentIndex(dialog->deviceBox()->findData(QStringLiteral("hw:2,0")));
      // Eight outputs and None. Channel 2 stays on output 2 when the device changes, as the new
      // one has that output too.
      QCOMPARE(dialog->channel2Box()->count(), 9);
      QCOMPARE(dialog->channel2Box()->currentData().toInt(), 2);

      QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      auto* problem = dialog->findChild<QLabel*>(QStringLiteral("channelProblemLabel"));
      // The items are found by their number, where 0 is None. A number that the output lacks is
      // not found, so the eight-channel interface has to be selected before 5 is chosen.
      const auto choose = [dialog](int channel1, int channel2) {
        dialog->channel1Box()->setCurrentIndex(dialog->channel1Box()->findData(channel1));
        dialog->channel2Box()->setCurrentIndex(dialog->channel2Box()->findData(channel2));
      };
      // The two refused kinds: neither channel played, and both on output 5. Each must disable OK
      // and show the reason.
      for (const auto& [channel1, channel2] : {std::pair{0, 0}, std::pair{5, 5}}) {
        choose(channel1, channel2);
        QVERIFY2(!ok->isEnabled() && problem->isVisible(), qPrintable(problem->text()));
      }
      // One channel on None is allowed as long as the other plays. This also shows that the
      // refusal is lifted again and does not stick.
      choose(5, 0);
      QVERIFY(ok->isEnabled() && !problem->isVisible());
      click(ok);
      QCOMPARE(session.outputs.routing, (ChannelRouting{5, ChannelRouting::kNoChannel}));
      // Read while the session runs, so OK itself must have saved the choice. A missing key would
      // read as 0 as well; the restart below is what shows that None was kept for channel 2.
      QCOMPARE(storedNumber(folder_, "TonvaleOutputChannel1"), 5.0);
      QCOMPARE(storedNumber(folder_, "TonvaleOutputChannel2"), 0.0);
      const QString status = session.app->interface().window().statusLabel()->text();
      QVERIFY2(status.contains(QStringLiteral("channel 1 on output 5, channel 2 not played")),
               qPrintable(status));
    }
    DesktopSession again(folder_, withOutputSystem());
    setUp(again);
    QCOMPARE(again.outputs.routing, (ChannelRouting{5, ChannelRouting::kNoChannel}));
    QCOMPARE(again.outputs.unitsBeforeRouting, size_t{0});  // the first stream has it
    again.app->chooseOutput();
    OutputDialog* dialog = again.app->outputDialog();
    QCOMPARE(dialog->channel1Box()->currentData().toInt(), 5);
    // Back on a stereo output, a channel it lacks goes back to its own.
    dialog->deviceBox()->setCurrentIndex(0);
    // A stereo output has no channel 5, so channel 1 falls back to output 1. Channel 2 stays on
    // None, which every output offers.
    QCOMPARE(dialog->channel1Box()->currentData().toInt(), 1);
    QCOMPARE(dialog->channel2Box()->currentData().toInt(), 0);
    dialog->reject();
  }

  // The window's signals rendered through the dialog, against tonvale render
  // given the command line the dialog shows, byte for byte, in each type.
  void renderToFileWritesWhatTonvaleRenderWrites() {
    // One setup of the window, made by real clicks and typing, and the words of the command line
    // it must come to. Together the cases go through the three file types and the signals' main
    // settings.
    struct Case {
      const char* name;
      const char* type;
      const char* format;  // empty: the type's default
      std::function<void(DesktopSession&)> setUp;
      const char* options;  // what the command line says of the signals
    };
    const std::array cases{
        Case{"rectangle A, sine B against it, pink MLS", "wav", "",
             [](DesktopSession& session) {
               MainInterface& ui = session.app->interface();
               QtPeriodicScreenForm& periodic = ui.periodicForm();
               // The tab's fields serve one signal at a time: all that is entered before the click
               // on segment 1 belongs to A, and what follows it to B. Settings left alone show
               // their defaults in the words, such as the level of 10 for B.
               click(periodic.waveformTypeSegControl.segmentButton(1));
               enter(periodic.dutyCycleTextField, QStringLiteral("25"));
               enter(periodic.frequencyTextField, QStringLiteral("997"));
               enter(periodic.levelPan.levelTextField, QStringLiteral("30"));
               enter(periodic.levelPan.panTextField, QStringLiteral("-40"));
               switchOn(periodic.signalSwitch);
               click(periodic.signalABSegControl.segmentButton(1));
               enter(periodic.frequencyTextField, QStringLiteral("1500.5"));
               enter(periodic.relativePhaseTextField, QStringLiteral("90"));
               switchOn(periodic.signalSwitch);
               showTab(session, 1);
               click(ui.noiseForm().noiseTypeSegControl.segmentButton(1));
               click(ui.noiseForm().filterTypeSegControl.segmentButton(1));
               switchOn(ui.noiseForm().signalSwitch);
             },
             "--a rect --a-freq 997 --a-level 30 --a-pan -40 --a-duty 25 --b sine --b-freq 1500.5 "
             "--b-level 10 --b-phase 90 --noise mls --noise-filter pink --noise-level 10 "
             "--mls-order 16"},
        Case{"a log sweep down once, pseudo-random noise", "flac", "pcm16",
             [](DesktopSession& session) {
               MainInterface& ui = session.app->interface();
               showTab(session, 2);
               QtSweepScreenForm& sweep = ui.sweepForm();
               // The low end is set before the sweep is made logarithmic, since a log sweep cannot
               // start from 0 Hz. The cancel test uses that refusal.
               enter(sweep.lowFreqTextField, QStringLiteral("20"));
               click(sweep.sweepTypeSegControl.segmentButton(1));
               click(sweep.sweepDirectionSegControl.segmentButton(1));
               // The sweep repeats by default, so one click turns repeating off and gives
               // --sweep-once.
               click(sweep.repeatSwitch.widget());
               // At 48000 Hz this is 6000 frames and the gap of 0.02 s is 960, so sweep and gap
               // both end well inside the 14400 frames rendered.
               enter(sweep.sweepDurationTextField, QStringLiteral("0.125"));
               enter(sweep.taperTextField, QStringLiteral("7.5"));
               enter(sweep.gapTextField, QStringLiteral("0.02"));
               click(sweep.zeroPhaseSwitch.widget());
               switchOn(sweep.signalSwitch);
               showTab(session, 1);
               click(ui.noiseForm().noiseTypeSegControl.segmentButton(2));
               switchOn(ui.noiseForm().signalSwitch);
             },
             "--format pcm16 --noise psrand --noise-level 10 --psrand-length 8000 --sweep "
             "--sweep-from 20 --sweep-to 10000 --sweep-seconds 0.125 --sweep-type log "
             "--sweep-direction down --sweep-once --sweep-taper 7.5 --sweep-phase zero --sweep-gap "
             "0.02 "
             "--sweep-level 10"},
        Case{"a triangle and random noise, with the Output menu's fades", "aiff", "pcm32",
             [](DesktopSession& session) {
               MainInterface& ui = session.app->interface();
               // The fades are a setting of the window's menu, not of a signal, and come out as
               // --fade 10 ahead of the signals' words.
               ui.window().fadeAction()->trigger();
               click(ui.periodicForm().waveformTypeSegControl.segmentButton(2));
               enter(ui.periodicForm().frequencyTextField, QStringLiteral("440"));
               switchOn(ui.periodicForm().signalSwitch);
               showTab(session, 1);
               enter(ui.noiseForm().levelPan.levelTextField, QStringLiteral("50"));
               switchOn(ui.noiseForm().signalSwitch);
             },
             "--format pcm32 --fade 10 --a triangle --a-freq 440 --a-level 10 --noise random "
             "--noise-level 50"},
    };
    for (const Case& c : cases) {
      fs::remove(folder_ / "settings.json");  // each from the defaults
      DesktopSession session(folder_);
      c.setUp(session);
      session.app->interface()
          .window()
          .menus()
          .action(WindowMenus::Command::renderToFile)
          ->trigger();
      RenderDialog* dialog = session.app->renderToFile().dialog();
      QVERIFY2(dialog != nullptr && dialog->isVisible(), c.name);
      dialog->typeBox()->setCurrentIndex(dialog->typeBox()->findData(QString::fromLatin1(c.type)));
      // The empty format selects the entry for the type's default. The words then have no
      // --format, as in the wav case.
      dialog->formatBox()->setCurrentIndex(
          dialog->formatBox()->findData(QString::fromLatin1(c.format)));
      const fs::path windowFile = folder_ / (std::string("window.") + c.type);
      dialog->fileEdit()->setText(QString::fromStdString(windowFile.string()));
      // 0.3 s at 48000 Hz is 14400 frames: quick to render, but enough for the waveforms, the
      // noise and the sweep to differ if a setting were lost.
      dialog->secondsBox()->setValue(0.3);
      click(dialog->renderButton());
      // The render goes on after the click has returned, so the outcome is polled for up to a
      // minute. If it never says "Wrote", the failure prints what it says.
      QTRY_VERIFY2_WITH_TIMEOUT(dialog->outcomeLabel()->text().startsWith(QStringLiteral("Wrote")),
                                qPrintable(dialog->outcomeLabel()->text()), 60000);

      // The command line shown says the window's settings, and is the one of
      // these words, which tonvale render runs.
      std::vector<std::string> words = session.app->renderToFile().renderWords();
      QCOMPARE(dialog->commandLine()->text(), QString::fromStdString(shellCommandLine(words)));
      QCOMPARE(dialog->commandLine()->text(),
               QStringLiteral("tonvale render %1 --seconds 0.3 --rate 48000 %2")
                   .arg(QString::fromStdString(windowFile.string()), QLatin1String(c.options)));
      // The first word must be the output file, because it is the one replaced next. The other
      // words stay as they are, so both files come from the same settings.
      QCOMPARE(words.front(), windowFile.string());
      const fs::path commandFile = folder_ / (std::string("command.") + c.type);
      words.front() = commandFile.string();
      // The words hold neither the program nor its subcommand, so render is put in front here.
      QStringList arguments{QStringLiteral("render")};
      for (const std::string& word : words) arguments << QString::fromStdString(word);
      QProcess tonvale;
      // No shell comes between: each word reaches the program as one argument, whatever characters
      // the path has.
      tonvale.start(QStringLiteral(TONVALE_BINARY), arguments);
      QVERIFY2(tonvale.waitForFinished(60000), c.name);
      QVERIFY2(tonvale.exitCode() == 0, tonvale.readAllStandardError().constData());
      const std::string rendered = fileBytes(windowFile);
      // Two missing or empty files would be equal, so the size is checked before the bytes are.
      QVERIFY2(rendered.size() > 1000, c.name);
      // Equal to the last byte means that the random noise too must come out the same in the
      // window and in the command.
      QVERIFY2(rendered == fileBytes(commandFile), c.name);
    }
  }

  // Cancel leaves nothing behind, not even the render's hidden temporary file;
  // a setting the command line refuses is said, and nothing starts.
  void renderToFileCancelsAndRefusesAsTheCommandDoes() {
    DesktopSession session(folder_);
    session.app->interface().window().menus().action(WindowMenus::Command::renderToFile)->trigger();
    RenderDialog* dialog = session.app->renderToFile().dialog();
    dialog->typeBox()->setCurrentIndex(dialog->typeBox()->findData(QStringLiteral("flac")));
    dialog->fileEdit()->setText(QString::fromStdString((folder_ / "long.flac").string()));
    // An hour is 172.8 million frames at 48000 Hz, long enough for Cancel to meet a render still
    // under way.
    dialog->secondsBox()->setValue(3600.0);
    click(dialog->renderButton());
    QVERIFY(dialog->cancelButton()->isVisible());
    // Waits until some frames are done, so that Cancel stops a render that has begun and has
    // something to clean up.
    QTRY_VERIFY_WITH_TIMEOUT(session.app->renderToFile().renderer().framesDone() > 0, 60000);
    click(dialog->cancelButton());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->outcomeLabel()->text().startsWith(QStringLiteral("Cancelled")),
                             60000);
    QVERIFY(!dialog->cancelButton()->isVisible());
    // By the time the outcome says "Cancelled", the files must be gone already: this looks once
    // and does not wait. An empty folder passes too.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      QCOMPARE(QString::fromStdString(entry.path().filename().string()),
               QStringLiteral("settings.json"));
    }

    showTab(session, 2);
    click(session.app->interface().sweepForm().sweepTypeSegControl.segmentButton(1));
    switchOn(session.app->interface().sweepForm().signalSwitch);  // a log sweep from 0 Hz
    dialog->secondsBox()->setValue(1.0);
    click(dialog->renderButton());
    // Checked without waiting, as the refusal comes within the click and no render starts. It
    // names the command's option, not the field in the window.
    QVERIFY2(
        dialog->outcomeLabel()->text().startsWith(QStringLiteral("Cannot render: --sweep-from")),
        qPrintable(dialog->outcomeLabel()->text()));
    QVERIFY(!dialog->cancelButton()->isVisible());
  }

  // Escape, and the status line's button, switch every signal off as their
  // switches do; the badges and the switches follow.
  void stopAllSwitchesEverySignalOff() {
    for (const bool byKey : {true, false}) {
      DesktopSession session(folder_);
      MainInterface& ui = session.app->interface();
      switchEverythingOn(session);
      QVERIFY(anythingOn(session));
      if (byKey) {
        // From a field being edited too.
        type(ui.sweepForm().highFreqTextField, QStringLiteral("12"));
        // The key goes to the edit line while it holds an unconfirmed 12, so the field must not
        // keep Escape to itself.
        QTest::keyClick(edit(ui.sweepForm().highFreqTextField), Qt::Key_Escape);
      } else {
        click(ui.window().stopAllButton());
      }
      QVERIFY(!anythingOn(session));
      const ZEBPeriodicSignal& periodic = ui.perSigViewController().zebPeriodicSignal();
      // The two running states are checked besides isOn(), so a signal that is marked off but
      // still running would fail here.
      QVERIFY(periodic.runningState() == 0 && !periodic.runningState2());
      for (QtTabBarItem* item : {&ui.periodicForm().tabBarItem, &ui.noiseForm().tabBarItem,
                                 &ui.sweepForm().tabBarItem}) {
        QCOMPARE(badgeOf(*item), QString());
      }
      QVERIFY(!ui.periodicForm().signalSwitch.isOn());
      QVERIFY(!ui.noiseForm().signalSwitch.isOn());
      QVERIFY(!ui.sweepForm().signalSwitch.isOn());
      // Each switches on again from there.
      showTab(session, 0);
      // The switch acts on the selected segment, which switchEverythingOn() left on B. The badge
      // must then read "On (B)"; "On (AB)" would mean that A had never been switched off.
      switchOn(ui.periodicForm().signalSwitch);
      QCOMPARE(badgeOf(ui.periodicForm().tabBarItem), QStringLiteral("On (B)"));
    }
  }

  // Page Up and Down step an octave, Ctrl+Up and Down a third of an octave to
  // the preferred frequencies, within the field's limits (half of 48 kHz), from
  // what the field shows or has typed into it; the field keeps the focus.
  void frequencyFieldsStepByOctavesAndThirds() {
    enum Field { periodic, sweepLow, sweepHigh };
    // The text typed, the key and how often it is pressed, and the frequency the signal must then
    // hold.
    struct Case {
      Field field;
      const char* typed;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int presses;
      double expected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Thirds from 1000 go to 1250, 1600 and 2000. 31.62 counts as the step 31.5, so it goes up to
    // 40 and down to 25, while 30 lies below that step and goes up to it. Doubling 0 would stay at
    // 0, so an octave up gives 1. An octave above 16000 is 32000 and a third above 20000 is 25000;
    // both stop at 24000.
    const std::array cases{
        Case{periodic, "1000", Qt::Key_PageUp, none, 1, 2000.0},
        Case{periodic, "1000", Qt::Key_PageDown, none, 1, 500.0},
        Case{periodic, "1000", Qt::Key_Up, ctrl, 1, 1250.0},
        Case{periodic, "1000", Qt::Key_Down, ctrl, 1, 800.0},
        Case{periodic, "1000", Qt::Key_Up, ctrl, 3, 2000.0},
        Case{periodic, "30", Qt::Key_Up, ctrl, 1, 31.5},
        Case{periodic, "31.62", Qt::Key_Up, ctrl, 1, 40.0},
        Case{periodic, "31.62", Qt::Key_Down, ctrl, 1, 25.0},
        Case{periodic, "8", Qt::Key_Up, ctrl, 2, 12.5},
        Case{periodic, "0.5", Qt::Key_Down, ctrl, 1, 0.4},
        Case{periodic, "0", Qt::Key_PageUp, none, 1, 1.0},
        Case{periodic, "16000", Qt::Key_PageUp, none, 1, 24000.0},
        Case{periodic, "20000", Qt::Key_Up, ctrl, 1, 24000.0},
        Case{sweepLow, "20", Qt::Key_Down, ctrl, 1, 16.0},
        Case{sweepHigh, "10000", Qt::Key_PageUp, none, 1, 20000.0},
    };
    DesktopSession session(folder_);
    MainInterface& ui = session.app->interface();
    for (const Case& c : cases) {
      showTab(session, c.field == periodic ? 0 : 2);
      QtTextField& field = c.field == periodic   ? ui.periodicForm().frequencyTextField
                           : c.field == sweepLow ? ui.sweepForm().lowFreqTextField
                                                 : ui.sweepForm().highFreqTextField;
      // The text is left unconfirmed, so the step has to start from what is typed and not from the
      // value the signal held before. With more than one press, each starts from the result of the
      // last.
      type(field, QString::fromLatin1(c.typed));
      for (int press = 0; press < c.presses; ++press) {
        QTest::keyClick(edit(field), c.key, c.modifiers);
      }
      QVERIFY(edit(field)->hasFocus());
      const ZEBSweptSine& sweep = ui.sweepViewController().zebSweptSine();
      const double held = c.field == periodic
                              ? ui.perSigViewController().zebPeriodicSignal().fundamentalFrequency()
                          : c.field == sweepLow ? sweep.bottomFrequency()
                                                : sweep.topFrequency();
      // Compared exactly: a third of an octave computed from 1000 is about 1259.9, but the
      // preferred frequency 1250 is what must be held.
      QVERIFY2(held == c.expected, qPrintable(QStringLiteral("%1 Hz, key %2 x%3: %4 Hz")
                                                  .arg(QString::fromLatin1(c.typed))
                                                  .arg(c.key)
                                                  .arg(c.presses)
                                                  .arg(held)));
      // The field must show what the signal holds. Its text is read back as a number, so the count
      // of decimals does not matter.
      QCOMPARE(textDoubleValue(edit(field)->text().toStdString()), c.expected);
    }
  }
};

}  // namespace tonvale::test

// Supplies main() with a QApplication and runs the slots of the class. The class is declared in a
// source file, so its generated moc code has to be included below, or the program does not link.
QTEST_MAIN(tonvale::test::DesktopWindowGuiTest)
#include "DesktopWindowGuiTest.moc"
