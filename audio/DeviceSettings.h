#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tonvale {

// The settings a device keeps, read as the desktop app's settings store reads
// them: a written value, else the registered default. The app's is the
// settings file's store (StoreDeviceSettings); the command line's is held in
// memory and never touches that file. Main thread only.
class DeviceSettings {
 public:
  using Value = std::variant<int32_t, double, bool, std::string, std::vector<int32_t>>;

  virtual ~DeviceSettings() = default;

  virtual void registerDefault(std::string_view key, const Value& value) = 0;
  virtual int32_t integerForKey(std::string_view key) const = 0;
  virtual double doubleForKey(std::string_view key) const = 0;
  virtual bool boolForKey(std::string_view key) const = 0;
  virtual std::string stringForKey(std::string_view key) const = 0;
  // A stored list; entries that are not numbers read 0, anything else than a
  // list reads empty.
  virtual std::vector<int32_t> integerListForKey(std::string_view key) const = 0;

  virtual void setValue(const Value& value, std::string_view key) = 0;
};

// Settings held in memory only, with the settings store's readings: what the
// command line hands the device.
std::unique_ptr<DeviceSettings> makeInMemoryDeviceSettings();

}  // namespace tonvale
