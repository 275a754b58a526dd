#pragma once

#include <CLI/App.hpp>
#include <string>

#include "base/ValueReading.h"

namespace tonvale::cli {

// Registers `name` on `command` so that its text goes through `parse` (one of
// the readers of base/ValueReading.h, or one built on them) into `target`;
// `valueName` names the value's unit in the help (HZ, LEVEL, ...). A
// UsageError thrown by `parse` leaves the parser as it is.
template <typename T, typename Parse>
CLI::Option* addParsedOption(CLI::App& command, const std::string& name, T& target, Parse parse,
                             const std::string& valueName, const std::string& description) {
  return command
      .add_option_function<std::string>(
          name, [&target, name, parse](const std::string& text) { target = parse(name, text); },
          description)
      ->type_name(valueName);
}
template <typename T, typename Parse>
CLI::Option* addParsedOption(CLI::App& command, const std::string& name, T& target, Parse parse,
                             const std::string& description) {
  return addParsedOption(command, name, target, parse, "VALUE", description);
}

}  // namespace tonvale::cli
