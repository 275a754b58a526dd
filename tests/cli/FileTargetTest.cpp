#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

CommandResult render(const fs::path& target, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments{"render", target.string(), "--frames", "100", "--a", "sine"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return runTonvale(arguments);
}

// Every type and format a render can write; "-" targets go to standard output.
struct Target {
  std::string name;  // file name, or "-"
  std::vector<std::string> options;
};
const std::vector<Target>& everyTarget() {
  static const std::vector<Target> targets = {
      {"x.wav", {"--format", "float"}},  {"x.wav", {"--format", "pcm16"}},
      {"x.wav", {"--format", "pcm24"}},  {"x.wav", {"--format", "pcm32"}},
      {"x.aiff", {"--format", "float"}}, {"x.aiff", {"--format", "pcm16"}},
      {"x.aiff", {"--format", "pcm24"}}, {"x.aiff", {"--format", "pcm32"}},
      {"x.flac", {"--format", "pcm16"}}, {"x.flac", {"--format", "pcm24"}},
      {"-", {"--format", "float"}},      {"-", {"--format", "pcm24"}},
      {"-", {"--type", "wav"}},          {"-", {"--type", "wav", "--format", "pcm16"}},
  };
  return targets;
}

std::string describe(const Target& target) {
  std::string text = target.name;
  for (const std::string& option : target.options) text += " " + option;
  return text;
}

// The bytes a target receives from a render of every signal at once.
std::string renderEverything(const ScratchFolder& folder, const Target& target) {
  std::vector<std::string> arguments{
      "render",   target.name == "-" ? "-" : (folder / target.name).string(),
      "--frames", "20000",
      "--a",      "sine",
      "--b",      "rect",
      "--noise",  "random",
      "--sweep",  "--sweep-type",
      "log",      "--sweep-from",
      "20",       "--quiet"};
  arguments.insert(arguments.end(), target.options.begin(), target.options.end());
  const CommandResult result = runTonvale(arguments);
  EXPECT_EQ(result.status, 0) << describe(target) << ": " << result.err;
  return target.name == "-" ? result.out : fileBytes(folder / target.name);
}

// The same command gives the same bytes, whenever it runs: no time stamp in
// any container (libsndfile's PEAK chunk carries one).
TEST(FileTarget, TwoRendersASecondApartAreIdentical) {
  ScratchFolder first;
  ScratchFolder second;
  std::vector<std::string> earlier;
  for (const Target& target : everyTarget()) earlier.push_back(renderEverything(first, target));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (size_t i = 0; i < everyTarget().size(); ++i) {
    const std::string later = renderEverything(second, everyTarget()[i]);
    EXPECT_GT(later.size(), 20000u) << describe(everyTarget()[i]);
    EXPECT_TRUE(later == earlier[i]) << describe(everyTarget()[i]);
  }
}

// sox reads every file type and format without a warning (a float WAV needs
// the fmt chunk's extension size), and a WAV stream on standard output is the
// very file a WAV target gets.
TEST(FileTarget, ReadersTakeTheFilesWithoutAComplaint) {
  ScratchFolder folder;
  for (const Target& target : everyTarget()) {
    if (target.name == "-") continue;
    renderEverything(folder, target);
    const CommandResult sox = runProgram({"sox", (folder / target.name).string(), "-n", "stat"});
    EXPECT_EQ(sox.status, 0) << describe(target) << ": " << sox.err;
    EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << describe(target) << ": " << sox.err;
    if (target.name == "x.wav") {
      Target stream{"-", {"--type", "wav"}};
      stream.options.insert(stream.options.end(), target.options.begin(), target.options.end());
      EXPECT_TRUE(renderEverything(folder, stream) == fileBytes(folder / target.name))
          << describe(target);
    }
  }
}

// A target that is a symbolic link is written where the link points, and the
// link stays; a file that was there passes on its permission bits.
TEST(FileTarget, ReplacingKeepsTheLinkAndTheMode) {
  ScratchFolder folder;
  fs::create_directory(folder / "sub");
  writeText(folder / "sub" / "real.wav", "the earlier file");
  ASSERT_EQ(chmod((folder / "sub" / "real.wav").c_str(), 0640), 0);
  fs::create_symlink("sub/real.wav", folder / "link.wav");
  fs::create_symlink("link.wav", folder / "chain.wav");        // a link to the link
  fs::create_symlink("sub/new.wav", folder / "dangling.wav");  // the end does not exist yet

  ASSERT_EQ(render(folder / "chain.wav").status, 0);
  EXPECT_TRUE(fs::is_symlink(folder / "chain.wav"));
  EXPECT_TRUE(fs::is_symlink(folder / "link.wav"));
  EXPECT_EQ(fs::read_symlink(folder / "link.wav"), "sub/real.wav");
  EXPECT_EQ(readAudioFile(folder / "sub" / "real.wav").samples.size(), 200u);
  EXPECT_EQ(modeOf(folder / "sub" / "real.wav"), 0640u);

  ASSERT_EQ(render(folder / "dangling.wav").status, 0);
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.wav"));
  EXPECT_EQ(readAudioFile(folder / "sub" / "new.wav").samples.size(), 200u);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(modeOf(folder / "sub" / "new.wav"), 0666u & ~mask);

  ASSERT_EQ(chmod((folder / "sub" / "real.wav").c_str(), 0604), 0);
  ASSERT_EQ(render(folder / "sub" / "real.wav").status, 0);
  EXPECT_EQ(modeOf(folder / "sub" / "real.wav"), 0604u);

  // No temporary file is left anywhere.
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"chain.wav", "dangling.wav", "link.wav", "sub"}));
  std::vector<std::string> inSub;
  for (const auto& entry : fs::directory_iterator(folder / "sub")) {
    inSub.push_back(entry.path().filename().string());
  }
  std::sort(inSub.begin(), inSub.end());
  EXPECT_EQ(inSub, (std::vector<std::string>{"new.wav", "real.wav"}));

  // A loop of links is a file that cannot be written.
  fs::create_symlink("loop-b.wav", folder / "loop-a.wav");
  fs::create_symlink("loop-a.wav", folder / "loop-b.wav");
  const CommandResult loop = render(folder / "loop-a.wav");
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, "tonvale: cannot write " + (folder / "loop-a.wav").string() +
                          ": Too many levels of symbolic links\n");
}

// The owner and group are kept where the process may set them: root may, so
// a file of another user stays that user's.
TEST(FileTarget, ReplacingKeepsTheOwnerWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  ScratchFolder folder;
  const auto path = folder / "theirs.wav";
  writeText(path, "the earlier file");
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNoGroup = 65534;
  ASSERT_EQ(chown(path.c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0620), 0);
  ASSERT_EQ(render(path).status, 0);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNoGroup);
  EXPECT_EQ(status.st_mode & 07777, 0620u);
}

// A rename would put a regular file in place of a FIFO: refused before the
// render, with the way to write into one.
TEST(FileTarget, AFifoIsNotReplaced) {
  ScratchFolder folder;
  const auto path = folder / "fifo.wav";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const CommandResult result = render(path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "tonvale: cannot write " + path.string() +
                            ": not a regular file; for a FIFO or a device, write to - and "
                            "redirect it there\n");
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"fifo.wav"});
}

// A file the user may not write is left as it is, as sox leaves it.
TEST(FileTarget, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  ScratchFolder folder;
  writeText(folder / "kept.wav", "the earlier file");
  ASSERT_EQ(chmod((folder / "kept.wav").c_str(), 0444), 0);
  const CommandResult result = render(folder / "kept.wav");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "tonvale: cannot write " + (folder / "kept.wav").string() + ": Permission denied\n");
  EXPECT_EQ(fileBytes(folder / "kept.wav"), "the earlier file");
}

// Any legal name works, up to the 255-byte limit of a name: the temporary
// file's name must not make a long one too long.
TEST(FileTarget, NamesUpToTheSystemLimit) {
  ScratchFolder folder;
  const std::string longest = std::string(251, 'n') + ".wav";
  ASSERT_EQ(longest.size(), 255u);
  const CommandResult result = render(folder / longest);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{longest});
  const CommandResult tooLong = render(folder / ("n" + longest));
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.err.find("File name too long"), std::string::npos) << tooLong.err;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{longest});
}

// What a killed render left (see StopSignalTest) is removed by the next
// render of the same target, and nothing else: only its own temporary names,
// regular files older than the render. Another target's, a near-miss name, a
// folder, a link and a file changed after the render began all stay.
TEST(FileTarget, ARenderRemovesOnlyTheStaleTemporariesOfItsTarget) {
  ScratchFolder folder;
  enum class Kind { kFile, kFolder, kLink, kNewerFile };
  struct Entry {
    std::string name;
    Kind kind;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {".x.wav.tonvale-AbC123", Kind::kFile, true},
      {".x.wav.tonvale-AbC12", Kind::kFile, false},    // five letters
      {".x.wav.tonvale-AbC1234", Kind::kFile, false},  // seven
      {".x.wav.tonvale-AbC12_", Kind::kFile, false},   // not a letter or digit
      {".y.wav.tonvale-AbC123", Kind::kFile, false},   // another target's
      {"x.wav.tonvale-AbC123", Kind::kFile, false},    // not hidden
      {".x.wav.tonvale-Folder", Kind::kFolder, false},
      {".x.wav.tonvale-Linked", Kind::kLink, false},
      {".x.wav.tonvale-Newer1", Kind::kNewerFile, false},  // a render still at work
  };
  writeText(folder / "notes.txt", "kept");
  std::vector<std::string> kept{"notes.txt", "x.wav"};
  for (const Entry& entry : entries) {
    const fs::path path = folder / entry.name;
    if (entry.kind == Kind::kFolder) {
      fs::create_directory(path);
    } else if (entry.kind == Kind::kLink) {
      fs::create_symlink("notes.txt", path);
    } else {
      writeText(path, "samples");
    }
    if (entry.kind == Kind::kNewerFile) {
      // Changed after the render started: an hour ahead.
      const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    if (!entry.removed) kept.push_back(entry.name);
  }
  ASSERT_EQ(render(folder / "x.wav").status, 0);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(folder.entries(), kept);
  EXPECT_EQ(fileBytes(folder / "notes.txt"), "kept");
}

// A closed standard output (>&-) is said to be closed: its number would
// otherwise go to the first file the render opens.
TEST(FileTarget, AClosedStandardOutputIsSaidToBe) {
  for (const std::string type : {"raw", "wav"}) {
    const CommandResult result =
        runProgram({"sh", "-c", "exec \"$0\" render - --frames 10 --a sine --type " + type + " >&-",
                    TONVALE_BINARY});
    EXPECT_EQ(result.status, 1) << type;
    EXPECT_EQ(result.err,
              "tonvale: cannot write standard output: it is closed; redirect it (> tone.raw), "
              "pipe it (--type wav | aplay), or name a FILE\n");
  }
}

// No samples go to a terminal, and nothing is written before the refusal.
TEST(FileTarget, StandardOutputIsNeverATerminal) {
  RunOptions options;
  options.outputToTerminal = true;
  for (const std::string type : {"raw", "wav"}) {
    const CommandResult result =
        runTonvale({"render", "-", "--frames", "10", "--a", "sine", "--type", type}, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "tonvale: -: standard output is a terminal, which takes no samples; redirect it (> "
              "tone.raw), pipe it (--type wav | aplay), or name a FILE\n");
  }
}

}  // namespace
}  // namespace tonvale::test
