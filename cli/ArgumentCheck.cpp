/*
 * Checks a command's words against its CLI11 definition and throws a UsageError with a specific
 * message at the first fault found. A request for help is looked for first and ends the check.
 * Otherwise the words are sorted into options and files, and that result feeds the test for
 * options that exclude each other and then the test of the file count. Nothing is stored in the
 * command; the words are only judged.
 */
#include "cli/ArgumentCheck.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "base/NearestName.h"
#include "cli/Messages.h"
#include "cli/UsageError.h"

namespace tonvale::cli {
namespace {

// As the parser tells an option from a value: "--x..." is long, "-x..." short
// unless x is a digit that names no option (a negative number).
bool validFirst(char c) {
  return c != '-' && c != '!' && c != ' ' && c != '\n';
}

// A bare "--" is too short to count, which leaves it free to act as the separator.
bool looksLong(const std::string& word) {
  return word.size() > 2 && word.starts_with("--") && validFirst(word[2]);
}

// Matches the exact name without its dashes. The returned pointer identifies the option, so its
// long and short spellings lead to the same key in GivenWords.
const CLI::Option* findLong(const CLI::App& command, const std::string& name) {
  for (const CLI::Option* option : command.get_options()) {
    const auto& names = option->get_lnames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return option;
  }
  return nullptr;
}

const CLI::Option* findShort(const CLI::App& command, const std::string& name) {
  for (const CLI::Option* option : command.get_options()) {
    const auto& names = option->get_snames();
    if (std::find(names.begin(), names.end(), name) != names.end()) return option;
  }
  return nullptr;
}

// An unknown letter still counts as an option, so that it gets refused rather than taken for a
// file. "-5" counts only if the command has an option named 5, and a lone "-" never does.
bool looksShort(const CLI::App& command, const std::string& word) {
  if (word.size() < 2 || word[0] != '-' || !validFirst(word[1])) return false;
  const bool digit = word[1] >= '0' && word[1] <= '9';
  return !digit || findShort(command, word.substr(1, 1)) != nullptr;
}

bool isSwitch(const CLI::Option& option) {
  return option.get_items_expected_max() == 0;
}

// Only the plain forms match: "--help=x" and a help letter with more letters behind it are left to
// the other checks.
bool isHelp(const CLI::App& command, const std::string& word) {
  const CLI::Option* help = command.get_help_ptr();
  if (help == nullptr) return false;
  if (looksLong(word)) return help->check_lname(word.substr(2));
  return word.size() == 2 && looksShort(command, word) && help->check_sname(word.substr(1));
}

std::string usage(const CLI::App& command) {
  return "tonvale " + command.get_name();
}

// The FILE-like positionals of the command, and how many words they take.
std::vector<const CLI::Option*> positionals(const CLI::App& command) {
  return command.get_options([](const CLI::Option* option) { return option->get_positional(); });
}

// Must never return: readWords dereferences the option right after calling this for a null one.
// The word has at least two characters, so word[1] exists.
[[noreturn]] void refuseUnknown(const CLI::App& command, const std::string& word) {
  const std::string name = word.substr(0, word.find('='));
  const std::string nearest = nearestName(name, optionNames(command));
  // A dot or slash suggests a file name, as in "-take1.wav", so no similar option is proposed and
  // the hint about ./ can follow.
  const bool fileLike = name.find_first_of("./") != std::string::npos;
  if (!nearest.empty() && !fileLike) {
    throw UsageError(echoed(name) + ": no such option; did you mean " + nearest + "?");
  }
  if (!positionals(command).empty() && word[1] != '-') {
    const std::string shown = echoed(word);
    throw UsageError(shown + ": no such option; a FILE whose name begins with - is given as ./" +
                     shown + ", or after -- (" + usage(command) + " -- " + shown + ")");
  }
  throw UsageError(echoed(name) + ": no such option; " + usage(command) +
                   " --help lists the options");
}

// Help counts anywhere before "--", even where the word would be an option's value. After "--" the
// same word is a file.
bool asksForHelp(const CLI::App& command, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--") break;
    if (isHelp(command, word)) return true;
  }
  return false;
}

// The words as the parser will take them: the options given, by the name each
// was given by, in their order, and the FILE-like words.
struct GivenWords {
  std::map<const CLI::Option*, std::string> given;
  // The map is sorted by pointer, so this list is what keeps the typed order for the messages.
  std::vector<const CLI::Option*> order;
  std::vector<std::string> files;
};

// An option that takes a value, given as `name` in words[i] (with its value
// after '=' at `equals`, or in the next word).
void checkValueGiven(const CLI::Option& option, const std::string& name, size_t equals,
                     const std::vector<std::string>& words, size_t i) {
  const bool inlineValue = equals != std::string::npos;
  const std::string& word = words[i];
  // "--rate=" has its '=' at 6 and a size of 7, so nothing follows it. The second half catches an
  // option that is the last word, and so also protects the words[i + 1] access below.
  if ((inlineValue && equals + 1 == word.size()) || (!inlineValue && i + 1 == words.size())) {
    std::string message = name;
    message += ": no value given; it takes " + option.get_type_name();
    message += ", as " + name;
    throw UsageError(message += " " + option.get_type_name());
  }
  // An empty value would read as the option left out (the default output for
  // --device ""), which is not what was typed.
  if (!inlineValue && words[i + 1].empty()) {
    std::string message = name;
    message += ": the value is empty; it takes " + option.get_type_name();
    message += ", as " + name + " " + option.get_type_name();
    throw UsageError(message += ", or leave the option out for its default");
  }
}

GivenWords readWords(const CLI::App& command, const std::vector<std::string>& words) {
  GivenWords read;
  bool positionalOnly = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!positionalOnly && word == "--") {
      positionalOnly = true;
      continue;
    }
    const bool isLong = !positionalOnly && looksLong(word);
    const bool isShort = !positionalOnly && !isLong && looksShort(command, word);
    if (!isLong && !isShort) {
      read.files.push_back(word);
      continue;
    }
    // Only long options are split at '='. "-r=5" stays whole, is longer than two characters and is
    // therefore refused.
    const size_t equals = isLong ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const CLI::Option* option =
        isLong ? findLong(command, name.substr(2)) : findShort(command, name.substr(1, 1));
    // A short option is one letter; more would be letters glued to it.
    if (option == nullptr || (isShort && word.size() > 2)) refuseUnknown(command, word);
    if (isSwitch(*option)) {
      if (equals != std::string::npos) {
        std::string message = name;
        message += ": takes no value; it is a switch, given alone as ";
        throw UsageError(message += name);
      }
    } else {
      // Values may be given once only, whichever spelling is used: "-r 5 --rate 6" is refused if
      // both name one option. Switches do not come through here and may be repeated.
      if (read.given.count(option) != 0) {
        throw UsageError(name + ": given twice; give each option once");
      }
      checkValueGiven(*option, name, equals, words, i);
      // Steps over the value, so one that begins with a dash, such as "-5", is not read as an
      // option itself.
      if (equals == std::string::npos) ++i;
    }
    // A repeated switch is not inserted again, so it keeps its first spelling and a single place
    // in the order.
    if (read.given.emplace(option, name).second) read.order.push_back(option);
  }
  return read;
}

// Goes by typed order, so the message opens with the earliest option that has a given option among
// its exclusions.
void refuseExcludedPairs(const GivenWords& read) {
  for (const CLI::Option* option : read.order) {
    for (const CLI::Option* other : option->get_excludes()) {
      if (read.given.count(other) != 0) {
        throw UsageError(read.given.at(option) + ": cannot go with " + read.given.at(other) +
                         "; give one of the two");
      }
    }
  }
}

void checkFiles(const CLI::App& command, const std::vector<std::string>& files) {
  size_t capacity = 0;
  std::string fileNames;
  for (const CLI::Option* option : positionals(command)) {
    // A negative maximum would become a huge size_t, so it is raised to 0 before the cast.
    capacity += static_cast<size_t>(std::max(option->get_items_expected_max(), 0));
    if (!fileNames.empty()) fileNames += ' ';
    fileNames += option->get_name(true);
    if (option->get_required() && files.empty()) {
      std::string description = option->get_description();
      // The description ends up in the middle of a sentence, hence the small first letter.
      if (!description.empty()) description[0] = static_cast<char>(std::tolower(description[0]));
      throw UsageError(command.get_name() + ": no " + option->get_name(true) + " given; " +
                       usage(command) + " " + option->get_name(true) + " [options], " +
                       option->get_name(true) + " being " + description);
    }
  }
  // files[capacity] is the first word without a place: with room for one file and the words a and
  // b, b is reported as unexpected and a is shown as the file already taken.
  if (files.size() > capacity) {
    const std::string extra = echoed(files[capacity]);
    if (capacity == 0) {
      throw UsageError(extra + ": unexpected argument; " + usage(command) + " takes options only");
    }
    throw UsageError(extra + ": unexpected argument; " + usage(command) + " takes one " +
                     fileNames + " (here " + echoed(files.front()) + ") and one value per option");
  }
}

}  // namespace

// Names carry their dashes so that refuseUnknown can compare them with a word as typed.
// Positionals without a long or short name add nothing.
std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// Returns true when help is asked for, even if other words are wrong, since nothing else is
// checked then. False means that every check passed.
bool checkArguments(const CLI::App& command, const std::vector<std::string>& words) {
  if (asksForHelp(command, words)) return true;
  const GivenWords read = readWords(command, words);
  refuseExcludedPairs(read);
  checkFiles(command, read.files);
  return false;
}

}  // namespace tonvale::cli
