#pragma once

#include <CLI/App.hpp>
#include <string>
#include <vector>

namespace tonvale::cli {

// Reads the words after a subcommand's name the way the parser will, before it
// does, so that every mistake of form gets one line in Tonvale's own words: an
// option that does not exist (with the nearest one offered), a missing value,
// a value given to a switch, an option given twice, two options that exclude
// each other, a missing or an extra FILE. Throws UsageError. Returns true when
// a help flag is among the words: the help is then all that is asked for.
bool checkArguments(const CLI::App& command, const std::vector<std::string>& words);

// Every name of the command's options, with their dashes ("--a-freq", "-q").
std::vector<std::string> optionNames(const CLI::App& command);

}  // namespace tonvale::cli
