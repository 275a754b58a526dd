/*
 * Passes the device's typed settings on to a settings store, turning written values into the
 * store's own value type and stored ones back into plain C++ types. Numbers and flags use the
 * store's readings; strings and lists are fetched as raw values and checked here, so a value of
 * the wrong kind reads as empty.
 */
#include "audio/StoreDeviceSettings.h"

#include <utility>

#include "platform/settings/SettingsStore.h"

namespace tonvale {
namespace {

SettingsValue toSettingsValue(const DeviceSettings::Value& value) {
  return std::visit([](const auto& held) { return SettingsValue(held); }, value);
}

}  // namespace

// The methods go through store_, whoever owns the store. It is initialized from ownedStore_, which
// must therefore stay declared before it.
StoreDeviceSettings::StoreDeviceSettings(std::unique_ptr<SettingsStore> store)
    : ownedStore_(std::move(store)), store_(ownedStore_.get()) {}

StoreDeviceSettings::~StoreDeviceSettings() = default;

void StoreDeviceSettings::registerDefault(std::string_view key, const Value& value) {
  store_->registerDefaults({{std::string(key), toSettingsValue(value)}});
}

int32_t StoreDeviceSettings::integerForKey(std::string_view key) const {
  return store_->integerForKey(key);
}

double StoreDeviceSettings::doubleForKey(std::string_view key) const {
  return store_->floatForKey(key);
}

bool StoreDeviceSettings::boolForKey(std::string_view key) const {
  return store_->boolForKey(key);
}

std::string StoreDeviceSettings::stringForKey(std::string_view key) const {
  const SettingsValue value = store_->objectForKey(key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

std::vector<int32_t> StoreDeviceSettings::integerListForKey(std::string_view key) const {
  const SettingsValue value = store_->objectForKey(key);
  std::vector<int32_t> list;
  if (!value.is_array()) return list;
  list.reserve(value.size());
  // A bad entry still takes its place, so the list keeps its length and order.
  for (const SettingsValue& entry : value) list.push_back(settingsInteger(entry));
  return list;
}

void StoreDeviceSettings::setValue(const Value& value, std::string_view key) {
  store_->setObject(toSettingsValue(value), key);
}

std::unique_ptr<DeviceSettings> makeInMemoryDeviceSettings() {
  // An empty path keeps the store in memory: it never reads or writes a file.
  return std::make_unique<StoreDeviceSettings>(std::make_unique<SettingsStore>(std::string()));
}

}  // namespace tonvale
