#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/sweep/QueuedSweepEndNotifier.h"
#include "platform/MainThreadQueue.h"
#include "tests/ui/ScreenLayouts.h"

namespace tonvale::test {
namespace {

// The app's wiring of the sweep's end notice: over the main-thread queue.
struct SweepWithNotices {
  explicit SweepWithNotices(SettingsStore& store) : run(store), notifier(queue) {
    run->zebSweptSine().setSweepEndNotifier(&notifier);
  }
  // One buffer through the output mix on a render thread of its own, as the
  // device's callback asks for it.
  void renderOnAnotherThread(int32_t frames) {
    std::thread render([this, frames] {
      std::vector<int32_t> channel1(static_cast<size_t>(frames));
      std::vector<int32_t> channel2(static_cast<size_t>(frames));
      MixSources sources;
      sources.sweep = run->generator();
      mixOutput(sources, channel1.data(), channel2.data(), frames, 1);
    });
    render.join();
  }

  ScreenRun<SweepLayout> run;
  MainThreadQueue queue;
  QueuedSweepEndNotifier<MainThreadQueue> notifier;
};

TEST(SweepScreenEnd, TheEndOfASingleSweepTurnsTheSwitchOffOnTheMainThread) {
  StoreOnDisk disk;
  SweepWithNotices sweep(disk.store());
  SweepLayout& ui = sweep.run.layout;
  ui.sweepDurationTypeSegControl.userSelects(1);
  ui.sweepDurationTextField.userEnters("100");
  ui.repeatSwitch.userTurns(false);
  ui.signalSwitch.userTurns(true);
  ASSERT_EQ(ui.tabBarItem.badgeValue(), "On");

  sweep.renderOnAnotherThread(256);
  EXPECT_FALSE(sweep.run->zebSweptSine().isOn());
  EXPECT_TRUE(ui.signalSwitch.isOn()) << "nothing changes before the main thread drains";
  EXPECT_EQ(sweep.queue.drain(), 1u);
  EXPECT_FALSE(ui.signalSwitch.isOn());
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());
}

TEST(SweepScreenEnd, ARepeatingSweepKeepsItsSwitchOn) {
  StoreOnDisk disk;
  SweepWithNotices sweep(disk.store());
  SweepLayout& ui = sweep.run.layout;
  ui.sweepDurationTypeSegControl.userSelects(1);
  ui.sweepDurationTextField.userEnters("100");
  ui.signalSwitch.userTurns(true);
  sweep.renderOnAnotherThread(256);
  EXPECT_EQ(sweep.queue.drain(), 0u);
  EXPECT_TRUE(sweep.run->zebSweptSine().isOn());
  EXPECT_TRUE(ui.signalSwitch.isOn());
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On");
}

// The notice can arrive after the user has switched the sweep on again: the
// switch then keeps showing the sweep that plays.
TEST(SweepScreenEnd, ANoticeOvertakenByASwitchOnLeavesTheSwitchOn) {
  StoreOnDisk disk;
  SweepWithNotices sweep(disk.store());
  SweepLayout& ui = sweep.run.layout;
  ui.sweepDurationTypeSegControl.userSelects(1);
  ui.sweepDurationTextField.userEnters("100");
  ui.repeatSwitch.userTurns(false);
  ui.signalSwitch.userTurns(true);
  sweep.renderOnAnotherThread(256);
  ui.signalSwitch.userTurns(false);
  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(sweep.queue.drain(), 1u);
  EXPECT_TRUE(sweep.run->zebSweptSine().isOn());
  EXPECT_TRUE(ui.signalSwitch.isOn());
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On");
}

}  // namespace
}  // namespace tonvale::test
