// The desktop app driven by tonvale ctl on a session bus of the test's own, on
// Qt's offscreen platform and the scripted audio backend: each command works
// the window's own controls, as a click or a typed value does, the window and
// the settings file follow, a refused command changes nothing, and every
// change, from the window or remotely, is announced on the bus.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/app/DesktopSession.h"
#include "tests/app/PrivateSessionBus.h"
#include "tests/app/RunEventsUntil.h"
#include "tests/audio/e2e/ChildProcess.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

struct CtlRun {
  int status = -1;
  std::string out;
  std::string err;
};

class DesktopControl : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("tonvale-control-gui-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    bus_ = std::make_unique<PrivateSessionBus>((folder_ / "bus").string());
    ASSERT_TRUE(bus_->running());
    const QDBusConnection connection = QDBusConnection::connectToBus(
        QString::fromStdString(bus_->address()), QStringLiteral("tonvale-control-test"));
    session_ = std::make_unique<DesktopSession>(folder_);
    std::string problem;
    ASSERT_TRUE(session_->app->offerRemoteControl(connection, problem)) << problem;
  }
  void TearDown() override {
    session_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tonvale-control-test"));
    bus_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // tonvale ctl WORDS..., the app answering meanwhile; with `input`, the
  // words are none and the input is its standard input.
  CtlRun ctl(const std::vector<std::string>& words, const std::string* input = nullptr) {
    const std::string out = (folder_ / "ctl.out").string();
    const std::string err = (folder_ / "ctl.err").string();
    std::vector<std::string> argv{TONVALE_BINARY, "ctl"};
    argv.insert(argv.end(), words.begin(), words.end());
    if (input != nullptr) {
      const std::string path = (folder_ / "ctl.in").string();
      std::ofstream(path, std::ios::binary) << *input;
      argv = {"sh", "-c", R"(exec "$0" ctl < "$1")", TONVALE_BINARY, path};
    }
    ChildProcess client(argv, {{"DBUS_SESSION_BUS_ADDRESS", bus_->address()}}, out, err);
    CtlRun run;
    EXPECT_TRUE(runEventsUntil([&] { return client.exitStatusIfEnded().has_value(); }));
    run.status = client.exitStatusIfEnded().value_or(-1);
    run.out = readWholeFile(out);
    run.err = readWholeFile(err);
    return run;
  }

  nlohmann::json settingsFile() {
    session_->store.synchronize();
    std::ifstream file(folder_ / "settings.json");
    return nlohmann::json::parse(file, nullptr, false);
  }

  std::string status() { return session_->app->controlService()->command("status"); }

  MainInterface& interface() { return session_->app->interface(); }

  fs::path folder_;
  std::unique_ptr<PrivateSessionBus> bus_;
  std::unique_ptr<DesktopSession> session_;
};

QString badgeOf(QtTabBarItem& item) {
  return item.badgeLabel() != nullptr && item.badgeLabel()->isVisible() ? item.badgeLabel()->text()
                                                                        : QString();
}

TEST_F(DesktopControl, CommandsWorkTheWindowsOwnControls) {
  QtPeriodicScreenForm& periodic = interface().periodicForm();
  EXPECT_EQ(ctl({"set", "a.freq", "440"}).out, "ok\n");
  // As a typed 440 shows: three decimals below 1 kHz.
  EXPECT_EQ(periodic.frequencyTextField.text(), "440.000 Hz");
  EXPECT_NEAR(periodic.frequencySlider.value(), std::log10(440.0), 0.01);
  EXPECT_EQ(ctl({"on", "a"}).out, "ok\n");
  EXPECT_TRUE(periodic.signalSwitch.isOn());
  EXPECT_EQ(badgeOf(periodic.tabBarItem), "On (A)");
  EXPECT_EQ(ctl({"get", "a.freq"}).out, "440\n");
  EXPECT_EQ(ctl({"set", "a.level", "-20dB"}).out, "ok\n");
  EXPECT_EQ(periodic.levelPan.levelTextField.text(), "10.000 %");

  // B's controls are B's once its segment is selected, as a person does.
  EXPECT_EQ(ctl({"set", "b.freq", "500"}).out, "ok\n");
  EXPECT_EQ(periodic.signalABSegControl.selectedSegmentIndex(), 1);
  EXPECT_EQ(periodic.frequencyTextField.text(), "500.000 Hz");
  EXPECT_EQ(ctl({"on", "b"}).out, "ok\n");
  EXPECT_EQ(badgeOf(periodic.tabBarItem), "On (AB)");

  QtNoiseScreenForm& noise = interface().noiseForm();
  EXPECT_EQ(ctl({"set", "noise.kind", "mls"}).out, "ok\n");
  EXPECT_EQ(ctl({"on", "noise"}).out, "ok\n");
  EXPECT_EQ(badgeOf(noise.tabBarItem), "On (M)");
  EXPECT_EQ(ctl({"set", "noise.kind", "psrand"}).out, "ok\n");
  EXPECT_EQ(badgeOf(noise.tabBarItem), "On (Ps)");
  EXPECT_EQ(ctl({"set", "mls.order", "12"}).out, "ok\n");
  EXPECT_EQ(interface().noiseViewController().zebNoiseSignal().sequenceLengthMLS(), 12 - 5);
  EXPECT_EQ(noise.noiseTypeSegControl.selectedSegmentIndex(), 2) << "the noise shown stays";

  QtSweepScreenForm& sweep = interface().sweepForm();
  EXPECT_EQ(ctl({"set", "sweep.samples", "96000"}).out, "ok\n");
  EXPECT_EQ(sweep.sweepDurationTypeSegControl.selectedSegmentIndex(), 1);
  EXPECT_EQ(sweep.sweepDurationTextField.text(), "96000");
  EXPECT_EQ(ctl({"set", "sweep.once", "on"}).out, "ok\n");
  EXPECT_FALSE(sweep.repeatSwitch.isOn());
  EXPECT_EQ(ctl({"stop-all"}).out, "ok\n");
  EXPECT_EQ(badgeOf(periodic.tabBarItem), "");
  EXPECT_EQ(badgeOf(noise.tabBarItem), "");

  const nlohmann::json stored = settingsFile();
  EXPECT_EQ(stored.value("PeriodicFrequencyAKey", 0.0), 440.0) << stored.dump();
  EXPECT_EQ(stored.value("PeriodicFrequencyBKey", 0.0), 500.0);
  EXPECT_EQ(stored.value("NoiseSequenceLengthMLSKey", 0.0), 7.0);
  EXPECT_EQ(stored.value("SweepDurationKey", 0), 96000);
  EXPECT_EQ(stored.value("SweepRepeatKey", 1), 0);
}

// Each bad command: one line on standard error, exit status 2, and the window
// and the settings file as they were.
TEST_F(DesktopControl, ABadCommandChangesNothing) {
  ASSERT_EQ(ctl({"on", "a"}).status, 0);
  const std::string before = status();
  const std::string storedBefore = settingsFile().dump();
  const std::vector<std::vector<std::string>> bad = {
      {"set", "a.frq", "440"},    {"set", "a.freq", "much"},  {"set", "a.freq", "30k"},
      {"set", "b.freq", "30k"},   {"set", "a.level", "200%"}, {""},
      {"set", "a.freq", "4\xff"}, {"sett", "a.freq", "1"},    {"on", "c"},
  };
  for (const std::vector<std::string>& words : bad) {
    const CtlRun run = ctl(words);
    EXPECT_EQ(run.status, 2) << words[0];
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(run.err.starts_with("tonvale: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // Through standard input, one answer a line: a line of 1 MB, and bytes
  // that are not UTF-8.
  const std::string input = "set a.freq " + std::string(1 << 20, '5') + "\n\xfe\xfe\nget a\n";
  const CtlRun each = ctl({}, &input);
  EXPECT_EQ(each.status, 2);
  EXPECT_TRUE(each.out.starts_with("error: the line is longer than 4096 bytes")) << each.out;
  EXPECT_NE(each.out.find("\nerror: the line is not UTF-8 text"), std::string::npos);
  EXPECT_TRUE(each.out.ends_with("\non\n")) << each.out;
  EXPECT_EQ(std::count(each.out.begin(), each.out.end(), '\n'), 3);
  EXPECT_EQ(status(), before);
  EXPECT_EQ(settingsFile().dump(), storedBefore);
}

// A change made in the window and one made remotely are both announced.
TEST_F(DesktopControl, EveryChangeIsAnnouncedOnTheBus) {
  const std::string heard = (folder_ / "monitor.out").string();
  ChildProcess monitor({"dbus-monitor", "--address", bus_->address(),
                        "type='signal',interface='org.tonvale.Tonvale.Control',member='Changed'"},
                       {}, heard, "");
  const auto announced = [&heard](const std::string& key, const std::string& value) {
    return runEventsUntil([&] {
      return readWholeFile(heard).find("string \"" + key + "\"\n   string \"" + value + "\"") !=
             std::string::npos;
    });
  };
  // The monitor listens once it has said so.
  ASSERT_TRUE(runEventsUntil([&] { return !readWholeFile(heard).empty(); }));
  static_cast<QAbstractButton*>(interface().periodicForm().signalSwitch.widget())->click();
  EXPECT_TRUE(announced("a", "on"));
  EXPECT_EQ(ctl({"set", "a.freq", "700"}).out, "ok\n");
  EXPECT_TRUE(announced("a.freq", "700"));
  EXPECT_EQ(ctl({"set", "a.level", "25"}).out, "ok\n");
  EXPECT_TRUE(announced("a.level", "25%"));
}

}  // namespace
}  // namespace tonvale::test

// The one application of the process, for every test.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
