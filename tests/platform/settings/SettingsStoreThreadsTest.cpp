/*
 * Runs SettingsStore under several threads: first two threads changing one store while it saves
 * itself, then two stores saving the same file while the main thread reads it. The first test
 * looks for lost changes, the second for a file that is ever seen half written. Both end by
 * opening a fresh store on the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings/SettingsStore.h"
#include "tests/platform/TempFolder.h"

namespace tonvale {
namespace {

using test::TempFolder;

TEST(SettingsStoreThreads, ChangesWhileTheStoreSavesItselfAllReachTheFile) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  constexpr int kChanges = 3000;
  {
    SettingsStore::Options options;
    options.saveDelay = std::chrono::milliseconds(1);  // saves all the time
    SettingsStore store(path, options);
    // A second writer besides the main thread, as a device notice could be.
    std::thread other([&] {
      for (int i = 0; i <= kChanges; ++i) {
        store.setInteger(i, "OtherKey");
        // Short pauses spread this writer's changes over more of the background saves.
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    for (int i = 0; i <= kChanges; ++i) {
      store.setFloat(static_cast<float>(i), "MainKey");
      ASSERT_EQ(store.floatForKey("MainKey"), static_cast<float>(i));
      if (i % 500 == 0) store.synchronize();
    }
    // The writer must end before the block does, since it uses the store; the destructor then
    // saves whatever the last delay had not.
    other.join();
  }
  SettingsStore restarted(path);
  EXPECT_EQ(restarted.floatForKey("MainKey"), static_cast<float>(kChanges));
  EXPECT_EQ(restarted.integerForKey("OtherKey"), kChanges);
}

TEST(SettingsStoreThreads, TwoStoresSavingOneFileNeverLeaveItDamaged) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");
  const std::string padding(4000, 'p');  // a file of several pages
  constexpr int kSaves = 300;
  std::atomic<int> writersDone{0};
  std::vector<std::thread> writers;
  for (int writer = 1; writer <= 2; ++writer) {
    // The number is copied because the loop variable changes and ends; the other captures outlive
    // the threads.
    writers.emplace_back([&, writer] {
      SettingsStore::Options options;
      options.saveDelay = std::chrono::hours(1);
      SettingsStore store(path, options);
      store.setObject(padding, "Padding");
      for (int save = 0; save < kSaves; ++save) {
        store.setInteger(writer, "Writer");
        store.setInteger(save, "Save");
        EXPECT_TRUE(store.synchronize());
      }
      ++writersDone;
    });
  }
  // Whatever a reader finds is one whole save of one writer.
  int reads = 0;
  int damaged = 0;
  while (writersDone < 2) {
    const std::string text = test::readBytes(path);
    if (text.empty()) continue;  // not written yet
    ++reads;
    // Parsing without exceptions turns a torn file into a discarded value, which is counted
    // instead of ending the test.
    const SettingsValue file = SettingsValue::parse(text, nullptr, false);
    if (file.is_discarded() || file.value("Padding", std::string()) != padding ||
        !file.contains("Writer") || !file.contains("Save")) {
      ++damaged;
    }
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(damaged, 0) << "of " << reads << " reads";
  std::printf("%d reads of the file while two stores saved it, none damaged\n", reads);
  SettingsStore last(path);
  EXPECT_TRUE(last.loadProblem().empty());
  // Each writer ends on save 299, so this holds whichever finished last.
  EXPECT_EQ(last.integerForKey("Save"), kSaves - 1);
}

}  // namespace
}  // namespace tonvale
