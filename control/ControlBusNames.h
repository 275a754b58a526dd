#pragma once

namespace tonvale::control {

// Where the desktop app answers remote commands on the session bus: one
// method that takes a command line and returns the answer, and one signal for
// every setting that changes, from the window or remotely.
inline constexpr const char* kBusName = "org.tonvale.Tonvale";
inline constexpr const char* kBusObjectPath = "/org/tonvale/Tonvale";
inline constexpr const char* kBusInterface = "org.tonvale.Tonvale.Control";
// Command(s line) -> (s answer): the answer as the command language gives it.
inline constexpr const char* kBusCommandMethod = "Command";
// Changed(s key, s value): a key of status and its new value.
inline constexpr const char* kBusChangedSignal = "Changed";

}  // namespace tonvale::control
