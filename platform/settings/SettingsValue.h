#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace tonvale {

// A settings value: a number (integer or float), a flag, a text, a list or a
// dictionary, exactly as it stands in the settings file. Null means "no value".
using SettingsValue = nlohmann::json;
// Key to value, as registerDefaults takes it.
using SettingsDictionary = std::map<std::string, SettingsValue, std::less<>>;

// The getters' readings of a stored value, as the phone's store read its
// numbers and texts: a float read as an integer gives its integer part
// (saturating at the int32 range); a text gives its leading number, 0 when it
// has none; a text reads true when it starts (after blanks, a sign and zeros)
// with Y, y, T, t or a digit 1 to 9, so "NO" reads false; flags read 1 and 0;
// lists, dictionaries and null read 0 and false.
int32_t settingsInteger(const SettingsValue& value);
float settingsFloat(const SettingsValue& value);
bool settingsBool(const SettingsValue& value);

// Whether a stored value can stand for a registered default: numbers and flags
// are one kind (as on the phone, where a flag is a number), texts, lists and
// dictionaries each another. A value of another kind reads the default.
bool sameSettingsKind(const SettingsValue& stored, const SettingsValue& registered);

}  // namespace tonvale
