#pragma once

#include <QApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace tonvale::test {

// Runs the app's event loop until `done` holds; false at the deadline, which
// is generous: the sanitizer build starts servers and streams slowly on a
// loaded machine.
inline bool runEventsUntil(const std::function<bool()>& done,
                           std::chrono::seconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace tonvale::test
