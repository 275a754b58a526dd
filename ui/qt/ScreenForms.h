#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/qt/QtControls.h"
#include "ui/qt/QtNavigation.h"
#include "ui/qt/QtTabBarItem.h"
#include "ui/qt/QtTableView.h"
#include "ui/qt/QtView.h"
#include "ui/qt/QtWebView.h"

namespace Ui {
class PeriodicScreen;
class NoiseScreen;
class SweepScreen;
class InfoScreen;
}  // namespace Ui

namespace tonvale {

// A screen's page, made from its Qt Designer layout, with an adapter for each
// of its controls: what the app connects to the screen's outlets. The page is
// the tabs' or the window's once placed; a form deletes it only if it is
// still there when the form goes. main thread
class ScreenPage {
 public:
  ScreenPage() : page_(new QWidget) {}
  ~ScreenPage() { delete page_; }
  ScreenPage(const ScreenPage&) = delete;
  ScreenPage& operator=(const ScreenPage&) = delete;
  QWidget* page() const { return page_; }

 private:
  QPointer<QWidget> page_;
};

// The level and pan controls every generator screen has.
struct LevelPanControls {
  QtLabel levelLabel;
  QtTextField levelTextField;
  QtSlider levelSlider;
  QtLabel panLabel;
  QtTextField panTextField;
  QtSlider panSlider;
};

class QtPeriodicScreenForm : public ScreenPage {
 public:
  QtPeriodicScreenForm();
  ~QtPeriodicScreenForm();

 private:
  std::unique_ptr<Ui::PeriodicScreen> ui_;

 public:
  QtPlainView view;
  QtTabBarItem tabBarItem;
  LevelPanControls levelPan;
  QtLabel signalSwitchLabel;
  QtSwitch signalSwitch;
  QtSegmentedControl signalABSegControl;
  QtSegmentedControl waveformTypeSegControl;
  QtLabel dutyCycleLabel;
  QtTextField dutyCycleTextField;
  QtLabel relativePhaseLabel;
  QtTextField relativePhaseTextField;
  QtLabel frequencyLabel;
  QtTextField frequencyTextField;
  QtSlider frequencySlider;
};

class QtNoiseScreenForm : public ScreenPage {
 public:
  QtNoiseScreenForm();
  ~QtNoiseScreenForm();

 private:
  std::unique_ptr<Ui::NoiseScreen> ui_;

 public:
  // The picker the screen makes goes into its slot of the layout.
  QtPlainView view;
  QtTabBarItem tabBarItem;
  LevelPanControls levelPan;
  QtLabel signalSwitchLabel;
  QtSwitch signalSwitch;
  QtSegmentedControl noiseTypeSegControl;
  QtLabel signalFilterLabel;
  QtSegmentedControl filterTypeSegControl;
  QtLabel sequenceLengthLabel;
};

class QtSweepScreenForm : public ScreenPage {
 public:
  QtSweepScreenForm();
  ~QtSweepScreenForm();

 private:
  std::unique_ptr<Ui::SweepScreen> ui_;

 public:
  QtPlainView view;
  QtTabBarItem tabBarItem;
  LevelPanControls levelPan;
  QtLabel signalSwitchLabel;
  QtSwitch signalSwitch;
  QtLabel repeatSwitchLabel;
  QtSwitch repeatSwitch;
  QtSegmentedControl sweepDurationTypeSegControl;
  QtSegmentedControl sweepTypeSegControl;
  QtSegmentedControl sweepDirectionSegControl;
  QtLabel durationLabel;
  QtTextField sweepDurationTextField;
  QtLabel lowFreqLabel;
  QtTextField lowFreqTextField;
  QtLabel highFreqLabel;
  QtTextField highFreqTextField;
  QtTextField taperTextField;
  QtTextField gapTextField;
  QtSwitch zeroPhaseSwitch;
};

// The information side: the navigation bar and stack, the information table
// and the help page with its web view.
class QtInfoScreenForm : public ScreenPage {
 public:
  QtInfoScreenForm(const ManualLocation& manual, ExternalBrowser& externalBrowser);
  ~QtInfoScreenForm();

  QAbstractButton* doneButton() const;

 private:
  std::unique_ptr<Ui::InfoScreen> ui_;

 public:
  QtNavigationController navigation;
  QtTableView infoOptionsTableView;
  QtPlainView helpView;
  QtWebView helpWebView;
  QtNavigationItem helpNavigationItem;
};

// The captions' column (the first of each page's grid) as wide on every page
// as the widest caption of any, hidden ones included, so the fields stand at
// one place on every tab.
void alignCaptionColumns(const std::vector<QWidget*>& pages);

}  // namespace tonvale
