// The desktop app on the backends that serve its outputs, made as the
// window's start makes them, driven through the Output dialog's real widgets:
// on a PulseAudio server of the test's own with two null sinks, and a JACK
// dummy server of its own. The default plays on the sound server's own
// backend without PortAudio or JACK loaded; a sink chosen plays there and is
// kept; a kept PortAudio name still plays through PortAudio; the JACK output's
// ports connect where the dialog says, and again once the server is back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopApp.h"
#include "app/WindowOutputSystem.h"
#include "audio/backend/OutputChoosingBackend.h"
#include "platform/settings/SettingsStore.h"
#include "tests/app/RunEventsUntil.h"
#include "tests/audio/e2e/ChildProcess.h"
#include "tests/audio/e2e/PrivateAudioServer.h"
#include "tests/audio/e2e/PrivateJackServer.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;
constexpr double kDeadlineSeconds = 60.0;

bool loaded(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(library) != std::string::npos;
}

// What a program prints, run to its end.
std::string outputOf(const std::vector<std::string>& command,
                     const std::map<std::string, std::string>& environment, const fs::path& file) {
  ChildProcess program(command, environment, file.string(), "");
  EXPECT_EQ(program.waitFor(kDeadlineSeconds), 0) << command.front();
  return readWholeFile(file.string());
}

class DesktopBackends : public testing::Test {
 protected:
  // One start of the window on the settings file `settings`, its backend made
  // as the window's start makes it.
  struct Window {
    explicit Window(const fs::path& settings)
        : store(settings.string()),
          backend(backendAskedByEnvironment().value_or(BackendAsked::Either),
                  DesktopApp::storedFramesPerBuffer(store), DesktopApp::storedOutput(store)),
          outputs(backend),
          app(backend, &outputs, store, ManualLocation(QStringLiteral(TONVALE_MANUAL_DIR))) {
      app.launch();
    }
    ~Window() { app.terminate(); }
    bool running() const { return app.outputStatus().running; }
    bool play() {
      return runEventsUntil([this] { return running(); });
    }
    QString status() {
      app.refreshStatus();
      return app.interface().window().statusLabel()->text();
    }
    OutputDialog& openDialog() {
      app.chooseOutput();
      return *app.outputDialog();
    }
    std::string stored(const char* key) const {
      const SettingsValue value = store.objectForKey(key);
      return value.is_string() ? value.get<std::string>() : std::string("(none)");
    }

    SettingsStore store;
    OutputChoosingBackend backend;
    WindowOutputSystem outputs;
    DesktopApp app;
  };

  static void SetUpTestSuite() {
    folder_ =
        fs::path(testing::TempDir()) / ("tonvale-desktop-backends-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    server_ = std::make_unique<PrivateAudioServer>((folder_ / "pulse").string(), "tonvale_first");
    ASSERT_TRUE(server_->start());
    ::setenv("PULSE_SERVER", server_->address().c_str(), 1);
    // No JACK server of the machine's is reached but the test's own.
    ::setenv("JACK_DEFAULT_SERVER", ("tonvale-test-none-" + std::to_string(getpid())).c_str(), 1);
    ::unsetenv("TONVALE_AUDIO_BACKEND");
    const auto pactl = [](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), "pactl");
      outputOf(arguments, {}, folder_ / "pactl.out");
    };
    pactl({"load-module", "module-null-sink", "sink_name=tonvale_second",
           "sink_properties=device.description=Second", "format=float32le", "rate=48000"});
    pactl({"set-default-sink", "tonvale_first"});
  }
  static void TearDownTestSuite() {
    server_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void TearDown() override { ::unsetenv("TONVALE_AUDIO_BACKEND"); }

  static fs::path settings(const std::string& name) { return folder_ / (name + ".json"); }

  static void keep(const fs::path& file, const std::string& output) {
    SettingsStore store(file.string());
    store.setObject(output, "ZEKAudioOutputDeviceKey");
    ASSERT_TRUE(store.synchronize());
  }

  // The sink the window's stream plays into, by its PulseAudio name.
  static std::string sinkPlayedInto() {
    const std::string sinks =
        outputOf({"pactl", "list", "short", "sinks"}, {}, folder_ / "sinks.out");
    const std::string inputs =
        outputOf({"pactl", "list", "short", "sink-inputs"}, {}, folder_ / "inputs.out");
    std::istringstream inputLines(inputs);
    std::string index;
    std::string sink;
    if (!(inputLines >> index >> sink)) return "(no stream)";
    std::istringstream sinkLines(sinks);
    for (std::string line; std::getline(sinkLines, line);) {
      std::istringstream fields(line);
      std::string number;
      std::string name;
      if (fields >> number >> name && number == sink) return name;
    }
    return "(sink " + sink + ")";
  }

  static void choose(QComboBox* box, const QString& data) {
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << data.toStdString();
    box->setCurrentIndex(index);
  }

  static inline fs::path folder_;
  static inline std::unique_ptr<PrivateAudioServer> server_;
};

// First of the suite: nothing before it has loaded PortAudio or JACK.
TEST_F(DesktopBackends, TheDefaultPlaysOnTheSoundServerAndOnlyTheDialogScansPortAudio) {
  Window window(settings("fresh"));
  ASSERT_TRUE(window.play()) << window.backend.lastProblem();
  EXPECT_EQ(window.backend.serving(), ServingBackend::SoundServer);
  EXPECT_TRUE(runEventsUntil([&] { return window.status().contains("Null Output (PulseAudio)"); }))
      << window.status().toStdString();
  EXPECT_EQ(sinkPlayedInto(), "tonvale_first");
  EXPECT_FALSE(loaded("libportaudio.so")) << "PortAudio was loaded at the start";
  EXPECT_FALSE(loaded("libjack.so")) << "JACK was loaded at the start";

  OutputDialog& dialog = window.openDialog();
  EXPECT_TRUE(loaded("libportaudio.so"));
  QComboBox* devices = dialog.deviceBox();
  EXPECT_EQ(devices->itemText(0).toStdString(),
            "Null Output \u00b7 PulseAudio \u00b7 2 ch (system default)");
  const int second = devices->findData(QStringLiteral("pulse:tonvale_second"));
  ASSERT_GE(second, 0);
  EXPECT_EQ(devices->itemText(second).toStdString(), "Second \u00b7 PulseAudio \u00b7 2 ch");
  // PortAudio's outputs beside them; JACK's only while a server runs.
  EXPECT_GE(devices->findData(QStringLiteral("pulse")), 0);
  EXPECT_LT(devices->findData(QString::fromLatin1(kJackOutput)), 0);
  EXPECT_TRUE(dialog.jackPort1Box()->isHidden() && dialog.jackPort2Box()->isHidden());
  dialog.reject();
  EXPECT_TRUE(window.running());
}

// A kept output plays on the backend that serves it from the start.
TEST_F(DesktopBackends, KeptOutputsPlayOnTheBackendThatServesThem) {
  struct Case {
    const char* what;
    std::string kept;
    const char* environment;  // TONVALE_AUDIO_BACKEND; null: unset
    ServingBackend serving;
    std::string status;
  };
  const std::array cases{
      Case{"a sink", "pulse:tonvale_second", nullptr, ServingBackend::SoundServer,
           "Second (PulseAudio)"},
      Case{"the default sink", "pulse:", nullptr, ServingBackend::SoundServer,
           "Null Output (PulseAudio)"},
      Case{"a PortAudio name", "pulse", nullptr, ServingBackend::PortAudio, "Null Output (ALSA)"},
      Case{"the default, PortAudio asked for", "", "portaudio", ServingBackend::PortAudio,
           "(ALSA)"},
  };
  for (const Case& kept : cases) {
    SCOPED_TRACE(kept.what);
    const fs::path file = settings(std::string("kept-") + std::to_string(&kept - cases.data()));
    keep(file, kept.kept);
    if (kept.environment != nullptr) ::setenv("TONVALE_AUDIO_BACKEND", kept.environment, 1);
    Window window(file);
    ::unsetenv("TONVALE_AUDIO_BACKEND");
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    EXPECT_EQ(window.backend.serving(), kept.serving);
    EXPECT_TRUE(runEventsUntil([&] { return window.status().contains(kept.status.c_str()); }))
        << window.status().toStdString();
  }
}

// Two sinks known by the same words (here two null sinks, as two identical
// interfaces would be) are told apart in the status line by their names.
TEST_F(DesktopBackends, SinksKnownAlikeAreToldApartInTheStatusLine) {
  const std::string module = outputOf({"pactl", "load-module", "module-null-sink",
                                       "sink_name=tonvale_alike", "format=float32le", "rate=48000"},
                                      {}, folder_ / "alike.out");
  const fs::path file = settings("alike");
  keep(file, "pulse:tonvale_alike");
  {
    Window window(file);
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    EXPECT_TRUE(runEventsUntil([&] {
      return window.status().contains("Null Output (tonvale_alike) (PulseAudio)");
    })) << window.status().toStdString();
  }
  outputOf({"pactl", "unload-module", module.substr(0, module.find('\n'))}, {},
           folder_ / "unload.out");
}

// Chosen in the dialog: plays there at once, is kept for the next start, and
// the window goes on from one backend to another and back.
TEST_F(DesktopBackends, ASinkChosenInTheDialogPlaysThereAndIsKept) {
  const fs::path file = settings("chosen");
  {
    Window window(file);
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    OutputDialog& dialog = window.openDialog();
    choose(dialog.deviceBox(), QStringLiteral("pulse:tonvale_second"));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    EXPECT_TRUE(window.status().contains("Second (PulseAudio)")) << window.status().toStdString();
    EXPECT_EQ(sinkPlayedInto(), "tonvale_second");
    EXPECT_EQ(window.stored("ZEKAudioOutputDeviceKey"), "pulse:tonvale_second");
  }
  Window again(file);
  ASSERT_TRUE(again.play()) << again.backend.lastProblem();
  EXPECT_EQ(sinkPlayedInto(), "tonvale_second");
  EXPECT_TRUE(runEventsUntil([&] { return again.status().contains("Second (PulseAudio)"); }))
      << again.status().toStdString();
  struct Step {
    const char* output;
    ServingBackend serving;
    const char* host;
  };
  for (const Step& step : {Step{"pulse", ServingBackend::PortAudio, "(ALSA)"},
                           Step{"", ServingBackend::SoundServer, "Null Output (PulseAudio)"},
                           Step{"pulse", ServingBackend::PortAudio, "(ALSA)"}}) {
    SCOPED_TRACE(step.output);
    OutputDialog& dialog = again.openDialog();
    EXPECT_EQ(dialog.deviceBox()->currentData().toString().toStdString(),
              again.stored("ZEKAudioOutputDeviceKey"));
    choose(dialog.deviceBox(), QString::fromLatin1(step.output));
    dialog.accept();
    ASSERT_TRUE(again.play()) << again.backend.lastProblem();
    EXPECT_EQ(again.backend.serving(), step.serving);
    EXPECT_TRUE(runEventsUntil([&] { return again.status().contains(step.host); }))
        << again.status().toStdString();
  }
}

// The JACK output's ports in the dialog: the first two physical ones by
// default, kept as the default; others chosen connect there, are kept, and
// connect again once the server has stopped and come back.
TEST_F(DesktopBackends, TheJackOutputConnectsWhereTheDialogSays) {
  PrivateJackServer jack(folder_ / "jack", 3);
  ASSERT_TRUE(jack.start()) << readWholeFile(jack.log());
  const std::string noServer = std::getenv("JACK_DEFAULT_SERVER");
  ::setenv("JACK_DEFAULT_SERVER", jack.name().c_str(), 1);
  const auto connections = [&jack] {
    const std::string listed =
        outputOf({"jack_lsp", "-c"}, jack.environment(), jack.folder() / "lsp.out");
    std::array<std::vector<std::string>, 2> connected;
    std::istringstream lines(listed);
    int port = -1;
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("   ")) {
        port = line == "tonvale:out_1" ? 0 : line == "tonvale:out_2" ? 1 : -1;
      } else if (port >= 0) {
        connected[static_cast<size_t>(port)].push_back(line.substr(3));
      }
    }
    return connected;
  };
  using Ports = std::array<std::vector<std::string>, 2>;
  const fs::path file = settings("jack");
  {
    Window window(file);
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    OutputDialog& dialog = window.openDialog();
    const QString jackOutput = QString::fromLatin1(kJackOutput);
    choose(dialog.deviceBox(), jackOutput);
    EXPECT_EQ(dialog.deviceBox()->currentText().toStdString(),
              "JACK server \u00b7 JACK \u00b7 2 ch");
    ASSERT_TRUE(dialog.jackPort1Box()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.jackPort1Box()->currentData().toString().toStdString(), "system:playback_1");
    EXPECT_EQ(dialog.jackPort2Box()->currentData().toString().toStdString(), "system:playback_2");
    dialog.accept();
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    EXPECT_EQ(window.backend.serving(), ServingBackend::Jack);
    EXPECT_TRUE(window.status().contains("(JACK)")) << window.status().toStdString();
    EXPECT_EQ(connections(), (Ports{{{"system:playback_1"}, {"system:playback_2"}}}));
    EXPECT_EQ(window.stored(DesktopApp::kJackConnect1Key), "(none)");

    OutputDialog& ports = window.openDialog();
    EXPECT_FALSE(ports.jackPort1Box()->isHidden());
    QPushButton* ok = ports.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    choose(ports.jackPort1Box(), QStringLiteral("system:playback_3"));
    choose(ports.jackPort2Box(), QStringLiteral("system:playback_3"));
    EXPECT_FALSE(ok->isEnabled()) << "out_1 and out_2 on one port";
    choose(ports.jackPort2Box(), QStringLiteral("-"));
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    ASSERT_TRUE(window.play()) << window.backend.lastProblem();
    EXPECT_EQ(connections(), (Ports{{{"system:playback_3"}, {}}}));
    EXPECT_EQ(window.stored(DesktopApp::kJackConnect1Key), "system:playback_3");
    EXPECT_EQ(window.stored(DesktopApp::kJackConnect2Key), "-");

    // Switched to from the sound server, JACK's session was told the
    // device's listener: a server that stops and comes back is played on.
    jack.stop(SIGTERM);
    ASSERT_TRUE(runEventsUntil([&] { return !window.running(); })) << "the loss went unnoticed";
    ASSERT_TRUE(jack.start()) << readWholeFile(jack.log());
    ASSERT_TRUE(window.play()) << "not played on again: " << window.backend.lastProblem();
    EXPECT_EQ(connections(), (Ports{{{"system:playback_3"}, {}}}));
  }
  // The next start plays on JACK as kept, its first stream connected so.
  Window again(file);
  ASSERT_TRUE(again.play()) << again.backend.lastProblem();
  EXPECT_EQ(again.backend.serving(), ServingBackend::Jack);
  EXPECT_EQ(connections(), (Ports{{{"system:playback_3"}, {}}}));
  again.app.terminate();
  ::setenv("JACK_DEFAULT_SERVER", noServer.c_str(), 1);
}

}  // namespace
}  // namespace tonvale::test

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
