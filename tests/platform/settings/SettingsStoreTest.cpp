/*
 * Checks SettingsStore mostly on a temporary folder: how the getters convert a value, whether the
 * written value or the default wins, when the file is written, and what another store on the same
 * path then reads. Most tests take quietOptions, so the disk changes only at synchronize or when a
 * store is destroyed. A restart is played by opening a further store on the same path. Defaults
 * are not part of the file, so a test that needs them after a restart registers them again. The
 * last test covers settingsPathFrom, which builds the path from two folder names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "platform/settings/SettingsPath.h"
#include "platform/settings/SettingsStore.h"
#include "tests/platform/FaultyFileSystem.h"
#include "tests/platform/TempFolder.h"

namespace tonvale {
namespace {

using test::FaultyFileSystem;
using test::TempFolder;

// The bounds at which integerForKey stops when a stored number or text lies outside the 32-bit
// range.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// The defaults the screens and the device register, by kind.
SettingsDictionary screenDefaults() {
  // The kinds matter as much as the values: a written value of an unfitting kind falls back to the
  // default here, so the table holds integers, doubles, a text and an array.
  return {
      {"PeriodicSelectedSignalKey", 0},
      {"PeriodicFrequencyAKey", 1000.0},
      {"PeriodicAmplitudeAKey", 0.1},
      {"NoiseSequenceLengthPsRndKey", 8000},
      {"SweepDurationKey", 48000},
      {"ZEKAudioPlayThroughKey", "NO"},
      {"ZEKFFTSpectralLinesSelectionKey", 10},
      {"AURemoteIODeviceAvailableChannelsKey", SettingsValue::array({0})},
  };
}

// A store that never saves by itself while a test runs, so the test decides
// when the disk is written.
SettingsStore::Options quietOptions(std::shared_ptr<FileSystem> fileSystem = nullptr) {
  // An hour outlasts any test. With a short delay a background save could slip in and upset the
  // tests that count writes or expect a save to happen only at destruction.
  SettingsStore::Options options;
  options.saveDelay = std::chrono::hours(1);
  // Left null, the store works on the real disk, which the tests that read the file back depend
  // on.
  options.fileSystem = std::move(fileSystem);
  return options;
}

// What the three typed getters must return for one key. One table of these serves both before and
// after a restart, so a value changed by the trip through the file shows up.
struct Reading {
  const char* key;
  int32_t integer;
  float floating;
  bool flag;
};

// The trace names the moment and the key, since all rows fail on the same lines. Floats are
// compared exactly, so a value rounded on its way through the file would fail.
void expectReadings(const SettingsStore& store, const Reading& expected, const char* when) {
  SCOPED_TRACE(std::string(when) + ", key " + expected.key);
  EXPECT_EQ(store.integerForKey(expected.key), expected.integer);
  EXPECT_EQ(store.floatForKey(expected.key), expected.floating);
  EXPECT_EQ(store.boolForKey(expected.key), expected.flag);
}

TEST(SettingsStore, GettersOfRegisteredWrittenAndNeverWrittenKeys) {
  TempFolder folder;
  SettingsStore store(folder.file("settings.json"), quietOptions());
  store.registerDefaults(screenDefaults());

  store.setInteger(42, "WrittenInteger");
  // 2147483647 has no exact float, so the table expects 2147483648.0f for it; the smallest integer
  // is a power of two and reads back exactly.
  store.setInteger(kInt32Max, "LargestInteger");
  store.setInteger(kInt32Min, "SmallestInteger");
  store.setFloat(2.75f, "WrittenFloat");
  store.setFloat(-2.75f, "NegativeFloat");
  // The noise screen writes its sequence lengths as floats and reads integers.
  store.setFloat(8000.0f, "NoiseSequenceLengthPsRndKey");
  // Fits a float but lies far outside int32_t, so the integer getter has to clamp it to kInt32Max.
  store.setFloat(3.0e38f, "HugeFloat");
  store.setObject("YES", "WrittenText");
  store.setInteger(0, "SweepDurationKey");  // a written 0 wins over the default

  // A number's flag asks whether the number is nonzero, not whether its integer part is: 0.1 reads
  // as integer 0 yet as true. An array has no number in it for the getters, so it gives 0, 0.0f
  // and false.
  const Reading readings[] = {
      {"NeverWritten", 0, 0.0f, false},
      {"PeriodicSelectedSignalKey", 0, 0.0f, false},
      {"PeriodicFrequencyAKey", 1000, 1000.0f, true},
      // A registered double reads as the float nearest to it.
      {"PeriodicAmplitudeAKey", 0, 0.1f, true},
      {"ZEKFFTSpectralLinesSelectionKey", 10, 10.0f, true},
      {"ZEKAudioPlayThroughKey", 0, 0.0f, false},  // the text "NO" reads false
      {"AURemoteIODeviceAvailableChannelsKey", 0, 0.0f, false},
      {"WrittenInteger", 42, 42.0f, true},
      {"LargestInteger", kInt32Max, 2147483648.0f, true},
      {"SmallestInteger", kInt32Min, -2147483648.0f, true},
      {"WrittenFloat", 2, 2.75f, true},
      {"NegativeFloat", -2, -2.75f, true},  // the integer part, toward zero
      {"NoiseSequenceLengthPsRndKey", 8000, 8000.0f, true},
      {"HugeFloat", kInt32Max, 3.0e38f, true},  // saturates instead of wrapping
      {"WrittenText", 0, 0.0f, true},
      {"SweepDurationKey", 0, 0.0f, false},
  };
  for (const Reading& reading : readings) expectReadings(store, reading, "written");

  // objectForKey tells a key that was never written from one holding 0, which the typed getters
  // cannot: they return 0 for both.
  EXPECT_TRUE(store.objectForKey("NeverWritten").is_null());
  EXPECT_EQ(store.objectForKey("AURemoteIODeviceAvailableChannelsKey"), SettingsValue::array({0}));
  EXPECT_EQ(store.objectForKey("ZEKAudioPlayThroughKey"), "NO");
  EXPECT_EQ(store.objectForKey("WrittenText"), "YES");

  // The first store is still alive and would wait an hour, so without this call the second one
  // would find no file.
  ASSERT_TRUE(store.synchronize());
  SettingsStore restarted(folder.file("settings.json"), quietOptions());
  // Needed again because the file holds written values only; without it PeriodicFrequencyAKey
  // would read 0 instead of 1000.
  restarted.registerDefaults(screenDefaults());
  for (const Reading& reading : readings) expectReadings(restarted, reading, "after a restart");
}

// Two desktop apps on one file: the second reads the first's settings, but
// saves nothing and says why, so the first's changes are never overwritten;
// once the first has ended, the file is free again.
TEST(SettingsStore, AnExclusiveStoreKeepsASecondOneFromSaving) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  SettingsStore::Options exclusive = quietOptions();
  exclusive.exclusive = true;
  {
    SettingsStore first(path, exclusive);
    first.setInteger(1, "tab");
    ASSERT_TRUE(first.synchronize());
    EXPECT_EQ(first.saveProblem(), "");
    {
      // Opened while the first store is alive. It still loads the file, and saveProblem is filled
      // from the start, before any save has been tried.
      SettingsStore second(path, exclusive);
      EXPECT_EQ(second.integerForKey("tab"), 1);
      EXPECT_NE(second.saveProblem().find("another Tonvale window keeps its settings in"),
                std::string::npos);
      // The 2 stays in this store's memory. Neither synchronize nor the destructor at the end of
      // the block may write it, which the third store proves by reading 1.
      second.setInteger(2, "tab");
      EXPECT_FALSE(second.synchronize());
    }
    // The second store has ended by now; its end must not take away the first one's right to save.
    first.setInteger(3, "other");
    EXPECT_TRUE(first.synchronize());
  }
  // Opened after the first store's block, so it can save. It reads tab 1 and other 3, both from
  // the first store.
  SettingsStore third(path, exclusive);
  EXPECT_EQ(third.integerForKey("tab"), 1);
  EXPECT_EQ(third.integerForKey("other"), 3);
  EXPECT_EQ(third.saveProblem(), "");
  third.setInteger(4, "tab");
  EXPECT_TRUE(third.synchronize());
}

// A float is stored as the double of exactly the same value, so narrowing it again gives back the
// same float, both from memory and from the file.
TEST(SettingsStore, FloatKeepsSinglePrecisionBeforeAndAfterRestart) {
  TempFolder folder;
  const float written = 0.1f;
  // 0.1f widened exactly; distinct from the double 0.1.
  const auto widened = static_cast<double>(written);
  // If the two were equal, the checks below could not tell a widened float from a re-rounded 0.1.
  ASSERT_NE(widened, 0.1);
  {
    SettingsStore store(folder.file("settings.json"), quietOptions());
    store.setFloat(written, "PeriodicAmplitudeAKey");
    EXPECT_EQ(store.floatForKey("PeriodicAmplitudeAKey"), written);
    // Reads the stored double itself; floatForKey would hide a difference smaller than a float can
    // show.
    EXPECT_EQ(store.objectForKey("PeriodicAmplitudeAKey").get<double>(), widened);
  }
  SettingsStore restarted(folder.file("settings.json"), quietOptions());
  EXPECT_EQ(restarted.floatForKey("PeriodicAmplitudeAKey"), written);
  EXPECT_EQ(restarted.objectForKey("PeriodicAmplitudeAKey").get<double>(), widened);
}

// The integer comes from the leading digits alone and stops at a point or an exponent, while the
// float reads the whole number: "2.5e-1x" gives 2 and 0.25. The flag of a text follows its integer
// part or a word such as "YES", so "0.5" is false although the number 0.5 would be true.
TEST(SettingsStore, TextsReadAsTheirLeadingNumberAndAsFlags) {
  struct TextCase {
    std::string text;
    int32_t integer;
    float floating;
    bool flag;
  };
  // The float and the integer may disagree at the extremes: "1e999" is infinity but integer 1, and
  // "1e-999" is 0.0f but integer 1 and therefore true.
  const TextCase cases[] = {
      {"NO", 0, 0.0f, false},
      {"no", 0, 0.0f, false},
      {"YES", 0, 0.0f, true},
      {"yes", 0, 0.0f, true},
      {"true", 0, 0.0f, true},
      {"false", 0, 0.0f, false},
      {"", 0, 0.0f, false},
      {"0", 0, 0.0f, false},
      {"00", 0, 0.0f, false},
      {"1", 1, 1.0f, true},
      {"-1", -1, -1.0f, true},
      {"  12abc", 12, 12.0f, true},
      {"+3", 3, 3.0f, true},
      {"-7.9", -7, -7.9f, true},
      {"0.5", 0, 0.5f, false},
      {".5", 0, 0.5f, false},
      {"1e3", 1, 1000.0f, true},
      {"2.5e-1x", 2, 0.25f, true},
      {"99999999999", kInt32Max, 99999999999.0f, true},
      {"-99999999999", kInt32Min, -99999999999.0f, true},
      {"1e999", 1, std::numeric_limits<float>::infinity(), true},
      {"1e-999", 1, 0.0f, true},
      // Beyond the range of a double without an exponent: too small is 0, too
      // large is infinity, whichever way the digits say it.
      {"0." + std::string(400, '0') + "1", 0, 0.0f, false},
      {"-0." + std::string(400, '0') + "1", 0, 0.0f, false},
      {"1" + std::string(400, '0'), kInt32Max, std::numeric_limits<float>::infinity(), true},
      {"0." + std::string(400, '0') + "1e800", 0, std::numeric_limits<float>::infinity(), false},
      {"1" + std::string(400, '0') + "e-800", kInt32Max, 0.0f, true},
      {"abc", 0, 0.0f, false},
      {"-", 0, 0.0f, false},
  };
  // An empty path keeps everything in memory, so these cases need no folder.
  SettingsStore store("", quietOptions());
  for (const TextCase& c : cases) {
    store.setObject(c.text, "Text");
    // Cut to 40 characters because some texts run to over 400 digits. The joined string lives
    // until the call returns, so passing its c_str is fine.
    expectReadings(store, {"Text", c.integer, c.floating, c.flag},
                   ("the text \"" + c.text.substr(0, 40) + "\"").c_str());
  }
}

TEST(SettingsStore, RegisteringStoresNothing) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  {
    SettingsStore store(path, quietOptions());
    store.registerDefaults(screenDefaults());
    // Returns true with nothing to save: having no changes is not a failure, even when no file
    // exists.
    EXPECT_TRUE(store.synchronize());
  }
  EXPECT_FALSE(test::exists(path)) << "registering alone wrote the file";

  {
    SettingsStore store(path, quietOptions());
    store.registerDefaults(screenDefaults());
    store.setInteger(2, "ZEKSelectedGeneratorKey");
    EXPECT_TRUE(store.synchronize());
  }
  // Compared as parsed values, so spacing does not matter, but a default that slipped into the
  // file would.
  const SettingsValue file = SettingsValue::parse(test::readBytes(path));
  EXPECT_EQ(file, SettingsValue::parse(R"({"ZEKSelectedGeneratorKey": 2})"));
}

TEST(SettingsStore, ValuesSurviveARestartWithoutSynchronize) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  {
    SettingsStore store(path, quietOptions());
    store.setInteger(2, "ZEKSelectedGeneratorKey");
    store.setFloat(440.0f, "PeriodicFrequencyAKey");
    store.setObject(SettingsValue::array({0, 1}), "AURemoteIODeviceAvailableChannelsKey");
    store.setObject("some text", "Text");
    store.setInteger(5, "Removed");
    // Storing null removes the key, including the 5 written just before.
    store.setObject(nullptr, "Removed");
  }  // the destructor saves
  SettingsStore restarted(path, quietOptions());
  // 9 tells the outcomes apart: 5 would mean the removal was lost, 0 that the default was not
  // used.
  restarted.registerDefaults({{"Removed", 9}});
  EXPECT_EQ(restarted.integerForKey("ZEKSelectedGeneratorKey"), 2);
  EXPECT_EQ(restarted.floatForKey("PeriodicFrequencyAKey"), 440.0f);
  EXPECT_EQ(restarted.objectForKey("AURemoteIODeviceAvailableChannelsKey"),
            SettingsValue::array({0, 1}));
  EXPECT_EQ(restarted.objectForKey("Text"), "some text");
  EXPECT_EQ(restarted.integerForKey("Removed"), 9) << "a removed key reads its default";
  EXPECT_TRUE(restarted.loadProblem().empty());
}

// The kind is judged per key, so one unfitting value costs only that key. Such a file still counts
// as readable: no load problem is reported and it is not set aside.
TEST(SettingsStore, ValueOfAnotherKindReadsItsDefaultAndKeepsTheOtherKeys) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  // Text for a number, a number for an array, a number for a text and an object for a number must
  // all fall back. The last key has no default, so nothing can be held against its kind.
  test::writeBytes(path, R"({
    "PeriodicFrequencyAKey": "loud",
    "SweepDurationKey": 96000,
    "AURemoteIODeviceAvailableChannelsKey": 3,
    "ZEKAudioPlayThroughKey": 7,
    "PeriodicSelectedSignalKey": true,
    "PeriodicAmplitudeAKey": {"a": 1},
    "Unregistered": "anything"
  })");
  SettingsStore store(path, quietOptions());
  store.registerDefaults(screenDefaults());
  // The default shows the text was rejected; converted like other texts, "loud" would read 0.
  EXPECT_EQ(store.floatForKey("PeriodicFrequencyAKey"), 1000.0f);
  EXPECT_EQ(store.integerForKey("SweepDurationKey"), 96000);
  EXPECT_EQ(store.objectForKey("AURemoteIODeviceAvailableChannelsKey"), SettingsValue::array({0}));
  EXPECT_EQ(store.objectForKey("ZEKAudioPlayThroughKey"), "NO");
  // A flag is a number, as it was on the phone.
  EXPECT_EQ(store.integerForKey("PeriodicSelectedSignalKey"), 1);
  EXPECT_EQ(store.floatForKey("PeriodicAmplitudeAKey"), 0.1f);
  EXPECT_EQ(store.objectForKey("Unregistered"), "anything");
  EXPECT_TRUE(store.loadProblem().empty());
  EXPECT_EQ(folder.names(), std::vector<std::string>{"settings.json"}) << "nothing set aside";
}

TEST(SettingsStore, ManyChangesWriteOnceAtSynchronize) {
  TempFolder folder;
  auto fileSystem = std::make_shared<FaultyFileSystem>();
  SettingsStore store(folder.file("settings.json"), quietOptions(fileSystem));
  // 501 changes from 0 to 1.0, as a dragged slider would make. Each is readable at once although
  // nothing has reached the disk.
  for (int step = 0; step <= 500; ++step) {
    store.setFloat(static_cast<float>(step) * 0.002f, "PeriodicAmplitudeAKey");
    ASSERT_EQ(store.floatForKey("PeriodicAmplitudeAKey"), static_cast<float>(step) * 0.002f);
  }
  EXPECT_EQ(fileSystem->filesPutInPlace.load(), 0)
      << "a change wrote the disk before the save delay";
  EXPECT_TRUE(store.synchronize());
  EXPECT_TRUE(store.synchronize());  // nothing new: no second write
  EXPECT_EQ(fileSystem->filesPutInPlace.load(), 1);
}

TEST(SettingsStore, SavesItselfAfterTheDelay) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  SettingsStore::Options options;
  options.saveDelay = std::chrono::milliseconds(20);
  // No file system is given, so this waits for a real save made by the store itself; synchronize
  // is not called.
  SettingsStore store(path, options);
  store.setInteger(7, "SweepDirectionKey");

  // Generous deadline: only a stalled machine takes more than a moment.
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(30);
  bool saved = false;
  // Polls the file rather than the store, which would return 7 from memory right away. Empty text
  // means there is no file yet and must not reach parse.
  while (!saved && std::chrono::steady_clock::now() < deadline) {
    const std::string text = test::readBytes(path);
    saved = !text.empty() && SettingsValue::parse(text).value("SweepDirectionKey", 0) == 7;
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto took =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(saved) << "not saved within 30 s";
  // The time is recorded but not checked, as it depends on how busy the machine is.
  RecordProperty("saved_after_ms", std::to_string(took.count()));
  std::printf("saved %.1f ms after the change (delay 20 ms)\n", took.count());
}

TEST(SettingsStore, CreatesTheMissingFolders) {
  TempFolder folder;
  const std::string path = folder.file("config/tonvale/settings.json");
  SettingsStore store(path, quietOptions());
  store.setInteger(1, "NoiseTypeKey");
  ASSERT_TRUE(store.synchronize());
  // A fresh store reads the file back, so the value cannot come from the memory of the first.
  EXPECT_EQ(SettingsStore(path, quietOptions()).integerForKey("NoiseTypeKey"), 1);
}

TEST(SettingsStore, TwoStoresOnOneFileLastSaveWinsWhole) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  // Both stores must load before either saves: the second then knows nothing of FirstKey, and its
  // save replaces the whole file with its own values.
  SettingsStore first(path, quietOptions());
  SettingsStore second(path, quietOptions());
  first.setInteger(1, "FirstKey");
  ASSERT_TRUE(first.synchronize());
  second.setInteger(2, "SecondKey");
  ASSERT_TRUE(second.synchronize());

  SettingsStore reader(path, quietOptions());
  EXPECT_EQ(reader.integerForKey("SecondKey"), 2);
  EXPECT_TRUE(reader.objectForKey("FirstKey").is_null()) << "saves are not merged";
  EXPECT_TRUE(reader.loadProblem().empty());
}

TEST(SettingsStore, WithoutAPathKeepsValuesInMemory) {
  SettingsStore store("", quietOptions());
  store.setInteger(3, "Key");
  EXPECT_EQ(store.integerForKey("Key"), 3);
  // False because there is no file to save to; the value stays readable all the same.
  EXPECT_FALSE(store.synchronize());
}

TEST(SettingsStore, StandardStoreIsOneStoreOnTheConfigFolder) {
  // Pointed at a folder of the test's own before its first use; it writes
  // nothing unless a value is set.
  TempFolder folder;
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the text getenv returned. Afterwards the pointer is
  // only compared with null.
  const std::string saved = before != nullptr ? before : "";
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  SettingsStore& store = SettingsStore::standard();
  EXPECT_EQ(&store, &SettingsStore::standard());
  EXPECT_EQ(store.path(), folder.path() + "/tonvale/settings.json");
  // An unset variable and an empty one are restored differently, so later tests see the
  // environment as it was.
  if (before != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(SettingsPath, FollowsTheXdgConfigHomeElseTheHomeFolder) {
  struct PathCase {
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
  };
  // An unset, empty or relative first folder leads to the home folder with .config added. A slash
  // at the end of either folder must not be doubled.
  const PathCase cases[] = {
      {"/xdg", "/home/u", "/xdg/tonvale/settings.json"},
      {"/xdg/", "/home/u", "/xdg/tonvale/settings.json"},
      {nullptr, "/home/u", "/home/u/.config/tonvale/settings.json"},
      {"", "/home/u/", "/home/u/.config/tonvale/settings.json"},
      // A relative XDG_CONFIG_HOME is to be ignored.
      {"relative/config", "/home/u", "/home/u/.config/tonvale/settings.json"},
      {"/", "/home/u", "/tonvale/settings.json"},
  };
  for (const PathCase& c : cases) {
    // A null pointer must not be streamed, so an unset value is printed as a word; no row has a
    // null home.
    EXPECT_EQ(settingsPathFrom(c.xdgConfigHome, c.home), c.expected)
        << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << " " << c.home;
  }
}

}  // namespace
}  // namespace tonvale
