#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/settings/SettingsStore.h"
#include "tests/platform/FaultyFileSystem.h"
#include "tests/platform/TempFolder.h"

namespace tonvale {
namespace {

using test::FaultyFileSystem;
using test::TempFolder;

// 2023-11-14 22:13:20 UTC.
constexpr std::time_t kDamageTime = 1700000000;
constexpr char kDamageStamp[] = "20231114-221320";

// Set-aside names carry local time; the tests pin the zone so the expected
// names can be written out.
class SettingsFileDamage : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    if (zone != nullptr) savedZone_ = zone;
    hadZone_ = zone != nullptr;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      ::setenv("TZ", savedZone_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  std::string path() const { return folder_.file("settings.json"); }

  SettingsStore::Options options(std::time_t now = kDamageTime,
                                 std::shared_ptr<FileSystem> fileSystem = nullptr) const {
    SettingsStore::Options result;
    result.saveDelay = std::chrono::hours(1);
    result.wallClock = [now] { return now; };
    result.fileSystem = std::move(fileSystem);
    return result;
  }

  static SettingsDictionary defaults() {
    return {{"PeriodicFrequencyAKey", 1000.0},
            {"SweepDurationKey", 48000},
            {"ZEKAudioPlayThroughKey", "NO"},
            {"AURemoteIODeviceAvailableChannelsKey", SettingsValue::array({0})}};
  }

  // A valid file holding a value other than its default for every key.
  std::string goodFile() {
    {
      SettingsStore store(path(), options());
      store.setFloat(440.0f, "PeriodicFrequencyAKey");
      store.setInteger(96000, "SweepDurationKey");
      store.setObject("YES", "ZEKAudioPlayThroughKey");
      store.setObject(SettingsValue::array({0, 1}), "AURemoteIODeviceAvailableChannelsKey");
      EXPECT_TRUE(store.synchronize());
    }
    return test::readBytes(path());
  }

  // The name a file set aside at `now` gets first; SetAsideNamesInUTCAreNeverReused
  // pins the format to a literal.
  static std::string asideNameAt(std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("settings.json.damaged-") + stamp;
  }

  static void expectDefaults(const SettingsStore& store) {
    EXPECT_EQ(store.floatForKey("PeriodicFrequencyAKey"), 1000.0f);
    EXPECT_EQ(store.integerForKey("SweepDurationKey"), 48000);
    EXPECT_FALSE(store.boolForKey("ZEKAudioPlayThroughKey"));
    EXPECT_EQ(store.objectForKey("AURemoteIODeviceAvailableChannelsKey"),
              SettingsValue::array({0}));
  }

  // Loads `bytes` as the settings file and checks what a damaged file must
  // give: the defaults, the bytes kept under `asideName`, one line on standard
  // error that is the store's load problem, and a working store afterwards.
  void expectSetAside(const std::string& bytes, std::time_t now, const std::string& asideName) {
    test::writeBytes(path(), bytes);
    testing::internal::CaptureStderr();
    std::string problem;
    {
      SettingsStore store(path(), options(now));
      store.registerDefaults(defaults());
      expectDefaults(store);
      problem = store.loadProblem();
      EXPECT_FALSE(test::exists(path())) << "the damaged file was left under its own name";
      store.setInteger(5, "SweepDirectionKey");
      EXPECT_TRUE(store.synchronize());
    }
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, "tonvale: " + problem + "\n") << "not exactly one line";
    EXPECT_NE(problem.find(path()), std::string::npos) << problem;
    EXPECT_NE(problem.find(folder_.file(asideName)), std::string::npos) << problem;
    EXPECT_EQ(test::readBytes(folder_.file(asideName)), bytes);
    EXPECT_EQ(SettingsStore(path(), options(now)).integerForKey("SweepDirectionKey"), 5);
  }

  TempFolder folder_;

 private:
  std::string savedZone_;
  bool hadZone_ = false;
};

TEST_F(SettingsFileDamage, FileCutShortAtEveryLengthLoadsTheDefaultsAndIsKept) {
  const std::string whole = goodFile();
  ASSERT_GT(whole.size(), 100u);
  ASSERT_EQ(whole.substr(whole.size() - 2), "}\n");
  // Every length short of the closing brace; each run gets its own second so
  // its set-aside copy has the plain name.
  for (size_t length = 0; length + 1 < whole.size(); ++length) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(whole.size()));
    const std::time_t now = kDamageTime + static_cast<std::time_t>(length);
    expectSetAside(whole.substr(0, length), now, asideNameAt(now));
    if (HasFailure()) break;  // one cut's report is enough to read
  }
}

TEST_F(SettingsFileDamage, RandomBytesLoadTheDefaultsAndAreKept) {
  const char* seedText = std::getenv("TONVALE_TEST_SEED");
  const uint32_t seed =
      seedText != nullptr ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10)) : 20240611u;
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set TONVALE_TEST_SEED to repeat)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<size_t> length(1, 600);
  for (int blob = 0; blob < 200 && !HasFailure(); ++blob) {
    std::string bytes(length(random), '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    const std::time_t now = kDamageTime + blob;
    expectSetAside(bytes, now, asideNameAt(now));
  }
}

TEST_F(SettingsFileDamage, EmptyFilesAndOtherDocumentsAreDamage) {
  const std::string documents[] = {
      "", "   \n", "[1, 2]", "42", "\"text\"", "null", "{} trailing", "{\"a\": 1,}",
      // Nested far deeper than settings go, whole or cut short: reading such a
      // file must not exhaust the stack.
      "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
      "{\"a\": " + std::string(100000, '{'),
      // A number beyond the range of a double, as a hand edit can leave.
      "{\"SweepDurationKey\": 1e400}", "{\"a\": [-44444444444E4444444444]}"};
  int second = 0;
  for (const std::string& document : documents) {
    SCOPED_TRACE("document: " + document.substr(0, 40));
    const std::time_t now = kDamageTime + second++;
    expectSetAside(document, now, asideNameAt(now));
  }
}

TEST_F(SettingsFileDamage, SetAsideNamesInUTCAreNeverReused) {
  // An earlier copy from the same second stays as it was.
  test::writeBytes(folder_.file(std::string("settings.json.damaged-") + kDamageStamp), "older");
  const std::string base = std::string("settings.json.damaged-") + kDamageStamp;
  expectSetAside("{ cut", kDamageTime, base + "-2");
  expectSetAside("second damage", kDamageTime, base + "-3");
  EXPECT_EQ(test::readBytes(folder_.file(base)), "older");
  EXPECT_EQ(test::readBytes(folder_.file(base + "-2")), "{ cut");
  EXPECT_EQ(folder_.names(),
            (std::vector<std::string>{"settings.json", base, base + "-2", base + "-3"}));
}

TEST_F(SettingsFileDamage, MissingFileIsNoProblem) {
  testing::internal::CaptureStderr();
  SettingsStore store(path(), options());
  store.registerDefaults(defaults());
  expectDefaults(store);
  EXPECT_TRUE(store.loadProblem().empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(folder_.names().empty());
}

TEST_F(SettingsFileDamage, UnreadableFileIsSetAsideToo) {
  // A folder where the file should be cannot be read as one.
  std::filesystem::create_directory(path());
  testing::internal::CaptureStderr();
  SettingsStore store(path(), options());
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(store.loadProblem().find("could not be read"), std::string::npos)
      << store.loadProblem();
  EXPECT_EQ(logged, "tonvale: " + store.loadProblem() + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(path() + ".damaged-" + kDamageStamp));
  store.setInteger(1, "Key");
  EXPECT_TRUE(store.synchronize());
}

TEST_F(SettingsFileDamage, FileThatCannotBeSetAsideIsNeverOverwritten) {
  auto fileSystem = std::make_shared<FaultyFileSystem>();
  fileSystem->failing = FaultyFileSystem::Step::kRenameNoReplace;
  fileSystem->error = EBUSY;
  const std::string damaged = "{\"SweepDurationKey\": 960";
  test::writeBytes(path(), damaged);
  testing::internal::CaptureStderr();
  {
    SettingsStore store(path(), options(kDamageTime, fileSystem));
    store.registerDefaults(defaults());
    expectDefaults(store);
    EXPECT_NE(store.loadProblem().find("could not be set aside"), std::string::npos)
        << store.loadProblem();
    store.setInteger(1, "SweepDirectionKey");
    EXPECT_EQ(store.integerForKey("SweepDirectionKey"), 1);
    EXPECT_FALSE(store.synchronize());
  }  // nor at destruction
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  EXPECT_EQ(test::readBytes(path()), damaged);
  EXPECT_EQ(folder_.names(), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace tonvale
