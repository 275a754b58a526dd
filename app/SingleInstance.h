#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace tonvale {

// One desktop app per settings file, as desktop apps of this kind run: a
// second start hands its address (if any) to the running app, which comes to
// the front, and ends. Two windows on one file would each save every value
// they hold and lose the other's changes. main thread
class SingleInstance {
 public:
  using OnStart = std::function<void(const std::optional<std::string>& address)>;

  // The key of the app that keeps its settings at `settingsPath`.
  explicit SingleInstance(const std::string& settingsPath);

  // Asks the running app to come to the front and take `address`; true when
  // it answered.
  bool handOver(const std::optional<std::string>& address) const;
  // Takes the later starts from now on; false when another app took them
  // first (it started at the same moment), which then has this start.
  bool listen(OnStart onStart);

  const QString& socketPath() const { return socketPath_; }

 private:
  void answer(QLocalSocket* socket);

  QString socketPath_;
  QLocalServer server_;
  OnStart onStart_;
};

}  // namespace tonvale
