/*
 * Runs a generator screen inside a test, with in-memory controls as its user interface and a real
 * settings file behind it. A layout owns the controls and lends the screen pointers to them
 * through outlets(); ScreenRun builds the screen over a store, connects it to the layout and takes
 * it through its start. A test then acts as the user on the layout's controls and reads the
 * outcome from the controls, the generator or the store. The screen works on the store it was
 * given for as long as it lives, so a run must be over before StoreOnDisk::restart() destroys that
 * store.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/settings/SettingsStore.h"
#include "tests/platform/TempFolder.h"
#include "ui/ZEKchGenViewController.h"
#include "ui/ZEKchNoiseGenViewController.h"
#include "ui/ZEKchPerSigGenViewController.h"
#include "ui/ZEKchSweepGenViewController.h"
#include "ui/controls/ControlFactory.h"
#include "ui/controls/KeyboardNotices.h"
#include "ui/controls/Label.h"
#include "ui/controls/NoticeBar.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/Slider.h"
#include "ui/controls/Switch.h"
#include "ui/controls/TabBarItem.h"
#include "ui/controls/TextField.h"
#include "ui/controls/View.h"
#include "ui/controls/ViewAnimation.h"

namespace tonvale::test {

// A settings file in a folder of the test's own. restart() closes the store,
// which saves it, and opens the file again, as the app's next run would.
class StoreOnDisk {
 public:
  StoreOnDisk() { open(); }
  SettingsStore& store() { return *store_; }
  // The reset has to come first: assigning the new store over the old one would read the file
  // before the old store had saved to it. References got earlier from store() dangle afterwards,
  // so fetch it again.
  void restart() {
    store_.reset();
    open();
  }
  std::string path() const { return folder_.file("settings.json"); }

 private:
  void open() {
    SettingsStore::Options options;
    options.saveDelay = std::chrono::hours(1);  // saved when closed, never meanwhile
    store_ = std::make_unique<SettingsStore>(path(), options);
  }

  // Declared before store_ and so destroyed after it: the store still has its folder when it saves
  // on closing.
  TempFolder folder_;
  std::unique_ptr<SettingsStore> store_;
};

// The controls every generator screen's layout has, in memory, with the
// ranges the layouts give the sliders.
struct BaseLayout {
  MemoryPlainView view;
  MemoryTabBarItem tabBarItem;
  MemoryKeyboardNotices keyboardNotices;
  MemoryViewAnimation viewAnimation;
  MemoryLabel levelLabel;
  MemoryTextField levelTextField;
  // Both sliders work in percent, while the generator and the settings hold fractions: 60 here is
  // an amplitude of 0.6, and -100 on the pan slider is a pan of -1.0.
  MemorySlider levelSlider{0.0f, 100.0f};
  MemoryLabel panLabel;
  MemoryTextField panTextField;
  MemorySlider panSlider{-100.0f, 100.0f};

  BaseLayout() {
    view.setFrame(Rect{0.0, 20.0, 320.0, 411.0});
    levelLabel.setFrame(Rect{20.0, 300.0, 100.0, 21.0});
    panLabel.setFrame(Rect{20.0, 350.0, 100.0, 21.0});
  }
  // Fills the outlets common to the generator screens. It takes the base struct by reference, so a
  // derived layout passes its own larger Outlets and then sets the rest. The pointers lead into
  // this object, which therefore has to stay in place while a screen uses them.
  void connect(ZEKchGenViewController::Outlets& outlets) {
    outlets.view = &view;
    outlets.tabBarItem = &tabBarItem;
    outlets.keyboardNotices = &keyboardNotices;
    outlets.viewAnimation = &viewAnimation;
    outlets.levelLabel = &levelLabel;
    outlets.levelTextField = &levelTextField;
    outlets.levelSlider = &levelSlider;
    outlets.panLabel = &panLabel;
    outlets.panTextField = &panTextField;
    outlets.panSlider = &panSlider;
  }
};

// Screen tells ScreenRun which controller to build for this layout; each layout passed to
// ScreenRun needs that alias and an outlets() of the matching type.
struct PeriodicLayout : BaseLayout {
  using Screen = ZEKchPerSigGenViewController;
  MemoryLabel signalSwitchLabel;
  MemorySwitch signalSwitch;
  MemorySegmentedControl signalABSegControl;
  MemorySegmentedControl waveformTypeSegControl;
  MemoryLabel dutyCycleLabel;
  MemoryTextField dutyCycleTextField;
  MemoryLabel relativePhaseLabel;
  MemoryTextField relativePhaseTextField;
  MemoryLabel frequencyLabel;
  MemoryTextField frequencyTextField;
  MemorySlider frequencySlider{0.0f, 4.5f};  // 1 Hz to 31.6 kHz on a log10 scale

  // A control added to the layout reaches the screen only when it gets a line here too.
  Screen::Outlets outlets() {
    Screen::Outlets o;
    connect(o);
    o.signalSwitchLabel = &signalSwitchLabel;
    o.signalSwitch = &signalSwitch;
    o.signalABSegControl = &signalABSegControl;
    o.waveformTypeSegControl = &waveformTypeSegControl;
    o.dutyCycleLabel = &dutyCycleLabel;
    o.dutyCycleTextField = &dutyCycleTextField;
    o.relativePhaseLabel = &relativePhaseLabel;
    o.relativePhaseTextField = &relativePhaseTextField;
    o.frequencyLabel = &frequencyLabel;
    o.frequencyTextField = &frequencyTextField;
    o.frequencySlider = &frequencySlider;
    return o;
  }
};

struct NoiseLayout : BaseLayout {
  using Screen = ZEKchNoiseGenViewController;
  MemoryLabel signalSwitchLabel;
  MemorySwitch signalSwitch;
  MemorySegmentedControl noiseTypeSegControl;
  MemoryLabel signalFilterLabel;
  MemorySegmentedControl filterTypeSegControl;
  MemoryLabel sequenceLengthLabel;
  MemoryControlFactory controlFactory;

  // Runs after BaseLayout's constructor, so the shared frames are already set.
  NoiseLayout() { sequenceLengthLabel.setFrame(Rect{20.0, 120.0, 200.0, 21.0}); }
  Screen::Outlets outlets() {
    Screen::Outlets o;
    connect(o);
    o.signalSwitchLabel = &signalSwitchLabel;
    o.signalSwitch = &signalSwitch;
    o.noiseTypeSegControl = &noiseTypeSegControl;
    o.signalFilterLabel = &signalFilterLabel;
    o.filterTypeSegControl = &filterTypeSegControl;
    o.sequenceLengthLabel = &sequenceLengthLabel;
    o.controlFactory = &controlFactory;
    return o;
  }
  // The picker the screen made when it first appeared.
  MemoryPickerView* picker() const {
    // Null as long as the factory has made no picker, so check the result when the screen may not
    // have appeared yet.
    return controlFactory.pickers().empty() ? nullptr : controlFactory.pickers().front();
  }
};

struct SweepLayout : BaseLayout {
  using Screen = ZEKchSweepGenViewController;
  MemoryLabel signalSwitchLabel;
  MemorySwitch signalSwitch;
  MemoryLabel repeatSwitchLabel;
  MemorySwitch repeatSwitch;
  MemorySegmentedControl sweepDurationTypeSegControl;
  MemorySegmentedControl sweepTypeSegControl;
  MemorySegmentedControl sweepDirectionSegControl;
  MemoryLabel durationLabel;
  MemoryTextField sweepDurationTextField;
  MemoryLabel lowFreqLabel;
  MemoryTextField lowFreqTextField;
  MemoryLabel highFreqLabel;
  MemoryTextField highFreqTextField;
  MemoryTextField taperTextField;
  MemoryTextField gapTextField;
  MemorySwitch zeroPhaseSwitch;
  MemoryNoticeBar noticeBar;

  Screen::Outlets outlets() {
    Screen::Outlets o;
    connect(o);
    o.signalSwitchLabel = &signalSwitchLabel;
    o.signalSwitch = &signalSwitch;
    o.repeatSwitchLabel = &repeatSwitchLabel;
    o.repeatSwitch = &repeatSwitch;
    o.sweepDurationTypeSegControl = &sweepDurationTypeSegControl;
    o.sweepTypeSegControl = &sweepTypeSegControl;
    o.sweepDirectionSegControl = &sweepDirectionSegControl;
    o.durationLabel = &durationLabel;
    o.sweepDurationTextField = &sweepDurationTextField;
    o.lowFreqLabel = &lowFreqLabel;
    o.lowFreqTextField = &lowFreqTextField;
    o.highFreqLabel = &highFreqLabel;
    o.highFreqTextField = &highFreqTextField;
    o.taperTextField = &taperTextField;
    o.gapTextField = &gapTextField;
    o.zeroPhaseSwitch = &zeroPhaseSwitch;
    o.noticeBar = &noticeBar;
    return o;
  }
};

// One run of a screen as the app makes it: created, connected by its layout,
// loaded, told the device's rate, shown. The layout outlives the screen.
template <typename Layout>
struct ScreenRun {
  using Screen = typename Layout::Screen;

  // The default rate equals the placeholder the screens start with, so a run without a rate sees
  // no real change of rate. The outlets are connected before loading, which needs the controls,
  // and the rate is set before the screen appears.
  explicit ScreenRun(SettingsStore& store, double sampleRate = 48000.0)
      : screen(std::make_unique<Screen>(store)) {
    screen->connectOutlets(layout.outlets());
    screen->awakeFromNib();
    screen->setSampleRate(sampleRate);
    screen->viewWillAppear(false);
  }
  // Reaches the controller, as in run->setSampleRate(); the controls are reached through
  // run.layout.
  Screen* operator->() { return screen.get(); }

  // The order of these two members matters: members are destroyed in reverse, so the screen goes
  // while the controls it points to still exist. For the same reason a run should stay where it
  // was built.
  Layout layout;
  std::unique_ptr<Screen> screen;
};

}  // namespace tonvale::test
