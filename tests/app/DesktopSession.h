#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "app/DesktopApp.h"
#include "audio/backend/ScriptedBackend.h"
#include "platform/settings/SettingsStore.h"

namespace tonvale::test {

// One run of the desktop app as the user starts it, on a settings file in a
// folder of the test's own and on the scripted audio backend (no sound server
// needed): real widgets, real settings file. Destroying it ends the run as
// quitting does, so a new session on the same folder is a restart.
struct DesktopSession {
  explicit DesktopSession(const std::filesystem::path& folder)
      : store((folder / "settings.json").string()),
        app(std::make_unique<DesktopApp>(backend, nullptr, store,
                                         ManualLocation(QStringLiteral(TONVALE_MANUAL_DIR)))) {
    app->launch();
  }
  ~DesktopSession() { app.reset(); }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  SettingsStore store;
  ScriptedBackend backend;
  std::unique_ptr<DesktopApp> app;
};

}  // namespace tonvale::test
