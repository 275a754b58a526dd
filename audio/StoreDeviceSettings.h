#pragma once

#include <memory>

#include "audio/DeviceSettings.h"

namespace tonvale {

class SettingsStore;

// The device's settings in a settings store: the desktop app's file, or one
// held in memory.
class StoreDeviceSettings : public DeviceSettings {
 public:
  // Uses `store`, which outlives this object.
  explicit StoreDeviceSettings(SettingsStore& store) : store_(&store) {}
  // Owns `store`.
  explicit StoreDeviceSettings(std::unique_ptr<SettingsStore> store);
  ~StoreDeviceSettings() override;
  StoreDeviceSettings(const StoreDeviceSettings&) = delete;
  StoreDeviceSettings& operator=(const StoreDeviceSettings&) = delete;

  void registerDefault(std::string_view key, const Value& value) override;
  int32_t integerForKey(std::string_view key) const override;
  double doubleForKey(std::string_view key) const override;
  bool boolForKey(std::string_view key) const override;
  std::string stringForKey(std::string_view key) const override;
  std::vector<int32_t> integerListForKey(std::string_view key) const override;
  void setValue(const Value& value, std::string_view key) override;

 private:
  std::unique_ptr<SettingsStore> ownedStore_;
  SettingsStore* store_;
};

}  // namespace tonvale
