#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "app/DesktopApp.h"
#include "audio/backend/ScriptedBackend.h"
#include "platform/settings/SettingsStore.h"
#include "tests/app/ScriptedOutputSystem.h"

namespace tonvale::test {

// One run of the desktop app as the user starts it, on a settings file in a
// folder of the test's own and on the scripted audio backend (no sound server
// needed): real widgets, real settings file. Destroying it ends the run as
// quitting does, so a new session on the same folder is a restart.
struct DesktopSetup {
  // The scripted sound system's side (the Output dialog's list, the status
  // line's output) in the app; without it the app has none.
  bool outputSystem = false;
  SettingsStore::Options store;
};

struct DesktopSession {
  explicit DesktopSession(const std::filesystem::path& folder, DesktopSetup setup = DesktopSetup())
      : store((folder / "settings.json").string(), std::move(setup.store)),
        outputs(backend),
        app(std::make_unique<DesktopApp>(backend, setup.outputSystem ? &outputs : nullptr, store,
                                         ManualLocation(QStringLiteral(TONVALE_MANUAL_DIR)))) {
    app->launch();
  }
  ~DesktopSession() { app.reset(); }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  SettingsStore store;
  ScriptedBackend backend;
  ScriptedOutputSystem outputs;
  std::unique_ptr<DesktopApp> app;
};

}  // namespace tonvale::test
