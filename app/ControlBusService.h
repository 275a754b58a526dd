#pragma once

#include <QDBusConnection>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "control/ControlTarget.h"

namespace tonvale {

// The desktop app on the session bus, where scripts reach it (tonvale ctl):
// under a well-known name, an object whose one method takes a line of the
// remote command language and returns its answer, made on the main thread,
// and a signal for each setting that changes, from the window or remotely,
// so that a script can follow. main thread
class ControlBusService {
 public:
  // How often a change made in the window is looked for.
  static constexpr int kChangeMilliseconds = 50;

  // `target` outlives this.
  ControlBusService(control::ControlTarget& target, QDBusConnection connection);
  // Gives up the name and the object.
  ~ControlBusService();
  ControlBusService(const ControlBusService&) = delete;
  ControlBusService& operator=(const ControlBusService&) = delete;

  // Offers the object and takes the name; false, with why, when there is no
  // bus or another app holds the name already.
  bool start(std::string& problem);
  // The answer to one command line, as the method returns it; the changes it
  // made are announced first.
  std::string command(const std::string& line);
  // Announces every setting that differs from what was last announced.
  void announceChanges();

 private:
  class BusObject;

  control::ControlTarget& target_;
  QDBusConnection connection_;
  std::unique_ptr<BusObject> object_;
  bool registered_ = false;
  bool named_ = false;
  QTimer changeTimer_;
  std::map<std::string, std::string> announced_;
};

}  // namespace tonvale
