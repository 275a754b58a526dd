#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/settings/SettingsPath.h"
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
  EXPECT_NE(store.loadProblem().find("cannot be used (it is a folder, not a regular file)"),
            std::string::npos)
      << store.loadProblem();
  EXPECT_EQ(logged, "tonvale: " + store.loadProblem() + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(path() + ".damaged-" + kDamageStamp));
  store.setInteger(1, "Key");
  EXPECT_TRUE(store.synchronize());
}

// A file far larger than settings ever are is set aside unread, so that a
// path that leads somewhere endless cannot fill the memory; up to the limit
// (16 MB) it is read as any other.
TEST_F(SettingsFileDamage, AFileBeyondTheLargestSizeIsSetAside) {
  constexpr size_t kLargest = size_t{16} << 20;
  const std::string settings = "{\"SweepDurationKey\": 96000}";
  const std::string largest = settings + std::string(kLargest - settings.size(), ' ');
  test::writeBytes(path(), largest);
  {
    SettingsStore store(path(), options());
    EXPECT_EQ(store.loadProblem(), "");
    EXPECT_EQ(store.integerForKey("SweepDurationKey"), 96000);
  }
  const std::string aside = asideNameAt(kDamageTime);
  testing::internal::CaptureStderr();
  test::writeBytes(path(), largest + " ");
  SettingsStore store(path(), options());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(store.loadProblem(), "the settings file " + path() + " cannot be used (it holds " +
                                     std::to_string(kLargest + 1) +
                                     " bytes, more than the 16 MB a settings file may take); the "
                                     "default settings apply, and the file was kept as " +
                                     folder_.file(aside));
  EXPECT_EQ(store.integerForKey("SweepDurationKey"), 0);
  EXPECT_EQ(std::filesystem::file_size(folder_.file(aside)), kLargest + 1);
}

// A settings file that is a symbolic link (into a folder of dotfiles, say) is
// read and saved where the link points: the link stays, and so does the
// file's mode. A plain file keeps its mode too, and a link whose end does not
// exist yet gets it made.
TEST_F(SettingsFileDamage, ALinkedFileIsSavedThroughTheLinkWithItsMode) {
  namespace fs = std::filesystem;
  fs::create_directory(folder_.file("dotfiles"));
  const std::string target = folder_.file("dotfiles/tonvale.json");
  test::writeBytes(target, "{\"SweepTypeKey\": 1}");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  fs::create_symlink("dotfiles/tonvale.json", folder_.file("link.json"));
  fs::create_symlink("link.json", path());  // a link to the link
  {
    SettingsStore store(path(), options());
    EXPECT_EQ(store.integerForKey("SweepTypeKey"), 1);
    store.setInteger(2, "SweepTypeKey");
    EXPECT_TRUE(store.synchronize());
  }
  EXPECT_EQ(fs::read_symlink(path()), "link.json");
  EXPECT_EQ(fs::read_symlink(folder_.file("link.json")), "dotfiles/tonvale.json");
  EXPECT_EQ(SettingsStore(target, options()).integerForKey("SweepTypeKey"), 2);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
  EXPECT_EQ(folder_.names(), (std::vector<std::string>{"dotfiles", "link.json", "settings.json"}));

  const std::string plain = folder_.file("plain.json");
  test::writeBytes(plain, "{}");
  ASSERT_EQ(::chmod(plain.c_str(), 0640), 0);
  {
    SettingsStore store(plain, options());
    store.setInteger(3, "SweepTypeKey");
    EXPECT_TRUE(store.synchronize());
  }
  EXPECT_EQ(fs::status(plain).permissions(), fs::perms(0640));

  const std::string dangling = folder_.file("dangling.json");
  fs::create_symlink("dotfiles/new.json", dangling);
  {
    SettingsStore store(dangling, options());
    store.setInteger(4, "SweepTypeKey");
    EXPECT_TRUE(store.synchronize());
  }
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(
      SettingsStore(folder_.file("dotfiles/new.json"), options()).integerForKey("SweepTypeKey"), 4);
  // A new settings file is private to the user, as ever.
  EXPECT_EQ(fs::status(folder_.file("dotfiles/new.json")).permissions(), fs::perms(0600));
}

// A damaged file behind a link is set aside beside itself, so the link stays
// and the next save makes the file anew where it points.
TEST_F(SettingsFileDamage, ADamagedFileBehindALinkIsSetAsideBesideIt) {
  namespace fs = std::filesystem;
  fs::create_directory(folder_.file("dotfiles"));
  const std::string target = folder_.file("dotfiles/settings.json");
  test::writeBytes(target, "{ cut");
  fs::create_symlink("dotfiles/settings.json", path());
  testing::internal::CaptureStderr();
  {
    SettingsStore store(path(), options());
    EXPECT_NE(store.loadProblem().find(folder_.file("dotfiles/" + asideNameAt(kDamageTime))),
              std::string::npos)
        << store.loadProblem();
    store.setInteger(5, "SweepTypeKey");
    EXPECT_TRUE(store.synchronize());
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_symlink(path()));
  EXPECT_EQ(test::readBytes(folder_.file("dotfiles/" + asideNameAt(kDamageTime))), "{ cut");
  EXPECT_EQ(SettingsStore(target, options()).integerForKey("SweepTypeKey"), 5);
}

// A path through a file (XDG_CONFIG_HOME set to a file, say) is not a damaged
// settings file: the message says which part of the path is wrong, and
// nothing is moved or saved.
TEST_F(SettingsFileDamage, APathThroughAFileSaysWhichPartIsWrong) {
  const std::string notAFolder = folder_.file("config");
  test::writeBytes(notAFolder, "a file");
  const std::string path = settingsPathFrom(notAFolder.c_str(), nullptr);
  testing::internal::CaptureStderr();
  {
    SettingsStore store(path, options());
    EXPECT_EQ(store.loadProblem(),
              "the settings cannot be kept in " + path + ": " + notAFolder +
                  ", on the way to it, is a file and not a folder; the default settings apply, "
                  "and changes are not saved");
    store.setInteger(1, "SweepTypeKey");
    EXPECT_FALSE(store.synchronize());
  }
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  EXPECT_EQ(folder_.names(), std::vector<std::string>{"config"});
  EXPECT_EQ(test::readBytes(notAFolder), "a file");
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
