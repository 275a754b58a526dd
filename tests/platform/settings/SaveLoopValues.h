#pragma once

#include <cstdint>
#include <string>

#include "platform/settings/SettingsValue.h"

namespace tonvale::test {

// The settings the saving child writes at its n-th save: a number naming the
// save and a text whose length changes from save to save, so that a file cut
// short, or one mixed from two saves, cannot pass for a whole save.
inline SettingsDictionary saveLoopValues(int32_t n) {
  const auto length = static_cast<size_t>(n) * 7919 % 20000;
  return {{"SaveNumber", n},
          {"Payload", std::string(length, static_cast<char>('a' + n % 26))},
          {"Level", static_cast<double>(static_cast<float>(n) * 0.25f)}};
}

}  // namespace tonvale::test
