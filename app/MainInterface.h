#pragma once

#include <QUrl>
#include <memory>
#include <vector>

#include "app/QtApplicationWindow.h"
#include "platform/settings/SettingsStore.h"
#include "ui/ZEKHelpWebViewController.h"
#include "ui/ZEKInfoViewController.h"
#include "ui/ZEKchNoiseGenViewController.h"
#include "ui/ZEKchPerSigGenViewController.h"
#include "ui/ZEKchSweepGenViewController.h"
#include "ui/controls/KeyboardNotices.h"
#include "ui/controls/ViewAnimation.h"
#include "ui/qt/AppAddress.h"
#include "ui/qt/FrequencyStepKeys.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QtControlFactory.h"
#include "ui/qt/QtExternalBrowser.h"
#include "ui/qt/ScreenForms.h"

namespace tonvale {

// The main interface: the window, the screens' pages from their layouts, the
// screens made on the settings store and connected to their controls as a
// layout connects outlets, then woken (their stored settings applied). What
// the controller connects to before launch. main thread
//
// A desktop keyboard never covers a field, so the screens' keyboard notices
// never come (the in-memory notices, which send nothing unless told to).
//
// What the window adds to the screens is connected here too: Stop All, the
// frequency fields' step keys, and what becomes of a link no browser takes.
class MainInterface {
 public:
  MainInterface(SettingsStore& userDefaults, const ManualLocation& manual);
  ~MainInterface();
  MainInterface(const MainInterface&) = delete;
  MainInterface& operator=(const MainInterface&) = delete;

  MainWindow& window() { return *window_; }
  ApplicationWindow& applicationWindow() { return *applicationWindow_; }
  ZEKchPerSigGenViewController& perSigViewController() { return *perSig_; }
  ZEKchNoiseGenViewController& noiseViewController() { return *noise_; }
  ZEKchSweepGenViewController& sweepViewController() { return *sweep_; }
  ZEKInfoViewController& infoViewController() { return *info_; }
  ZEKHelpWebViewController& helpViewController() { return help_; }
  QtPeriodicScreenForm& periodicForm() { return *periodicForm_; }
  QtNoiseScreenForm& noiseForm() { return *noiseForm_; }
  QtSweepScreenForm& sweepForm() { return *sweepForm_; }
  QtInfoScreenForm& infoForm() { return *infoForm_; }
  QtExternalBrowser& externalBrowser() { return externalBrowser_; }

  // Every signal off, as each switch does.
  void switchAllOff();
  // A page of the manual in the information side's help viewer.
  void showInHelp(const QUrl& page);

 private:
  void connectPeriodic();
  void connectNoise();
  void connectSweep();
  void connectInfo();
  void layOutTabs();
  void connectWindowCommands();

  std::unique_ptr<MainWindow> window_;
  QtExternalBrowser externalBrowser_;
  QtControlFactory controlFactory_;
  MemoryKeyboardNotices keyboardNotices_;
  MemoryViewAnimation viewAnimation_;
  // The controls outlive the screens that drive them.
  std::unique_ptr<QtPeriodicScreenForm> periodicForm_;
  std::unique_ptr<QtNoiseScreenForm> noiseForm_;
  std::unique_ptr<QtSweepScreenForm> sweepForm_;
  std::unique_ptr<QtInfoScreenForm> infoForm_;
  std::unique_ptr<ZEKchPerSigGenViewController> perSig_;
  std::unique_ptr<ZEKchNoiseGenViewController> noise_;
  std::unique_ptr<ZEKchSweepGenViewController> sweep_;
  ZEKHelpWebViewController help_;
  std::unique_ptr<ZEKInfoViewController> info_;
  std::unique_ptr<QtApplicationWindow> applicationWindow_;
  std::vector<std::unique_ptr<FrequencyStepKeys>> stepKeys_;
};

}  // namespace tonvale
