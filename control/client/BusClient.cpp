/*
 * Holds one session bus connection and makes one blocking call on it per command. A failed
 * connection does not throw: bus_ stays null, connectProblem_ keeps the reason, and each later
 * command returns it as a failed result. Replies and bus errors are sorted into the three
 * outcomes.
 */
#include "control/client/BusClient.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

#include "control/ControlBusNames.h"

namespace tonvale::control {

BusClient::BusClient() {
  const int status = sd_bus_open_user(&bus_);
  if (status < 0) {
    bus_ = nullptr;
    connectProblem_ =
        std::string("no session bus to reach the window on (") + std::strerror(-status) + ")";
  }
}

BusClient::~BusClient() {
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

BusClient::Result BusClient::command(const std::string& line) {
  if (bus_ == nullptr) return {Outcome::failed, connectProblem_};
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int status = sd_bus_call_method(bus_, kBusName, kBusObjectPath, kBusInterface,
                                        kBusCommandMethod, &error, &reply, "s", line.c_str());
  Result result;
  if (status < 0) {
    // Either error means that nobody owns the bus name; other errors count as failed.
    const bool noOwner = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                         sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    result.outcome = noOwner ? Outcome::noApp : Outcome::failed;
    result.text = error.message != nullptr ? error.message : std::strerror(-status);
  } else {
    const char* answer = nullptr;
    if (sd_bus_message_read(reply, "s", &answer) >= 0 && answer != nullptr) {
      result = {Outcome::answered, answer};
    } else {
      result.text = "the window's answer could not be read";
    }
  }
  // Frees what error.message and answer point into, so result must hold its own copies by now.
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  return result;
}

}  // namespace tonvale::control
