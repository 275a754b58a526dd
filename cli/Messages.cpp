#include "cli/Messages.h"

#include <cstdio>

namespace tonvale::cli {

CLI::Option* addQuietOption(CLI::App& command, bool& quiet) {
  return command.add_flag("-q,--quiet", quiet,
                          "Show no progress line, no summary and no warnings; errors still show");
}

std::string echoed(const std::string& text) {
  constexpr size_t kLongestWhole = 64;
  constexpr size_t kShownStart = 40;
  // Characters, not bytes: a UTF-8 continuation byte starts none.
  auto startsCharacter = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  size_t characters = 0;
  size_t cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (!startsCharacter(text[i])) continue;
    if (characters == kShownStart) cut = i;
    ++characters;
  }
  if (characters <= kLongestWhole) return text;
  return text.substr(0, cut) + "... (" + std::to_string(characters) + " characters)";
}

void printWarnings(const std::vector<std::string>& warnings, bool quiet) {
  if (quiet) return;
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "tonvale: %s\n", warning.c_str());
}

}  // namespace tonvale::cli
