// Saves under hostile conditions: a saving process killed at any moment,
// and a file system that takes no more bytes. Each save goes to a new file
// renamed over the old one, so after either the game finds every file old
// or new, never in between, and loads it.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "../support/temp_dir.h"
#include "frame/file_io.h"
#include "frame/headless_driver.h"
#include "frame/options.h"
#include "frontend/ranking.h"
#include "frontend/save_slots.h"
#include "platform/platform.h"

namespace vsp {
namespace {

// The bytes of every file a save writes.
struct SavedFiles {
  std::string slot, summary, options, score;
  bool operator==(const SavedFiles&) const = default;
};

SavedFiles ReadSavedFiles() {
  return {test::ScratchDir::Read(SlotFilePath(0)), test::ScratchDir::Read(kSummaryFilePath),
          test::ScratchDir::Read(kOptionsPath), test::ScratchDir::Read(kScorePath)};
}

// Gives the story, the options and the ranking values of state `v` (1 or 2)
// and saves slot 0 with its summary, the options and the score file.
// Returns whether every write succeeded.
bool SaveState(int v) {
  G().rec.story.playTime = 3723456789LL + 1000000LL * v;
  G().options.bgmVolumeSetting = 10 * v;
  G().rec.rankTable.records[0].score = 1000 * v;
  const bool slot = SaveSlot(0);
  const bool options = WriteOptions();
  const bool score = SaveScoreFile();
  return slot && options && score;
}

// Temporary files left in the folders the game writes.
int TemporaryFiles() {
  int n = 0;
  for (const char* folder : {"data/save", "data/option"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      n += entry.path().string().ends_with(TempFilePath("")) ? 1 : 0;
    }
  }
  return n;
}

class SaveCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ScratchDir::LinkBuiltData();
    StartSession();
  }
  void StartSession() {
    session_.reset();
    session_ = std::make_unique<HeadlessSession>(1);
    ASSERT_TRUE(session_->StepUntil([&] { return session_->loop().scene == SceneTitle; }, 20));
  }
  // Saves the states 2 and 1 (which stays on disk) and keeps their bytes.
  void SaveBothStates() {
    ASSERT_TRUE(SaveState(2));
    two_ = ReadSavedFiles();
    ASSERT_TRUE(SaveState(1));
    one_ = ReadSavedFiles();
    ASSERT_NE(one_.slot, two_.slot);
  }
  static int IntFromEnv(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
  }

  test::ScratchDir dir_;
  std::unique_ptr<HeadlessSession> session_;
  SavedFiles one_, two_;
};

// A child process saves the two states in turn, with every file of a state
// written one after the other, and is killed with SIGKILL at a seeded
// random moment. Each file is then the old or the new one byte for byte,
// and the next start loads every one of them without a complaint: the
// slot passes its check, the slot list agrees with the slot file even when
// the kill fell between the slot and its summary, the score file passes its
// check, and no temporary file is left. VSP_KILL_ROUNDS and VSP_KILL_SEED
// change the number of rounds and the seed (scripts/kill-saves.sh runs a
// thousand).
TEST_F(SaveCrashTest, AKillAtAnyMomentLeavesTheOldOrTheNewFilesAndTheyLoad) {
  const int rounds = IntFromEnv("VSP_KILL_ROUNDS", 6);
  std::mt19937 random(static_cast<std::uint32_t>(IntFromEnv("VSP_KILL_SEED", 16)));
  int newer[4] = {}, summaryBehind = 0, leftovers = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    StartSession();
    const auto start = std::chrono::steady_clock::now();
    SaveBothStates();
    if (HasFatalFailure()) return;
    // Two saves took this long: a kill within three saves' time falls
    // anywhere in the first saves of the child.
    const auto pair = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::uniform_int_distribution<std::int64_t> moment(0, pair.count() * 3 / 2);

    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (int i = 0; i < 10000; ++i) SaveState(2 - i % 2);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still saving when killed";

    const SavedFiles found = ReadSavedFiles();
    const std::string SavedFiles::*files[] = {&SavedFiles::slot, &SavedFiles::summary, &SavedFiles::options,
                                              &SavedFiles::score};
    for (int f = 0; f < 4; ++f) {
      const std::string SavedFiles::*file = files[f];
      EXPECT_TRUE(found.*file == one_.*file || found.*file == two_.*file) << "file " << f << " is neither old nor new";
      newer[f] += found.*file == two_.*file ? 1 : 0;
    }
    const bool slotIsTwo = found.slot == two_.slot;
    summaryBehind += (found.summary == two_.summary) != slotIsTwo ? 1 : 0;
    leftovers += TemporaryFiles();

    StartSession();
    EXPECT_EQ(TemporaryFiles(), 0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << plat::ShownMessageBoxes().front();
    const std::string& summary = slotIsTwo ? two_.summary : one_.summary;
    EXPECT_EQ(std::memcmp(&G().rec.slotList.summaries[0], summary.data(), sizeof(SlotSummary)), 0);
    const int optionsState = found.options == two_.options ? 2 : 1;
    EXPECT_EQ(G().options.bgmVolumeSetting, 10 * optionsState);
    const int scoreState = found.score == two_.score ? 2 : 1;
    EXPECT_EQ(G().rec.rankTable.records[0].score, 1000 * scoreState);
    ASSERT_EQ(LoadSlot(0), LoadResult::Loaded);
    EXPECT_EQ(G().rec.story.playTime, 3723456789LL + 1000000LL * (slotIsTwo ? 2 : 1));
  }
  std::printf(
      "%d kills: new slot %d, new summary %d, new options %d, new score %d; summary behind its slot %d; "
      "temporary files left %d\n",
      rounds, newer[0], newer[1], newer[2], newer[3], summaryBehind, leftovers);
}

// On a file system that takes no more bytes (a file-size limit here, which
// without the game's start-up would kill it with SIGXFSZ), every save fails
// and says so: the game goes on, each old file stays byte for byte, the
// ranking says the score was not saved, and standard error names each file
// by its full path.
TEST_F(SaveCrashTest, AFileSizeLimitFailsTheSavesAndKeepsTheOldFiles) {
  SaveBothStates();
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    std::signal(SIGXFSZ, SIG_DFL);  // as a new process starts
    PrepareFileWrites();
    const rlimit limit = {16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = SaveState(2);
    ::_exit((saved ? 1 : 0) | (G().rec.ranking.scoreNotSaved ? 0 : 2));
  }
  ::close(pipeEnds[1]);
  std::string errors;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) errors.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a save reported success, 2: the ranking shows the score as kept";

  EXPECT_TRUE(ReadSavedFiles() == one_);
  EXPECT_EQ(TemporaryFiles(), 0);
  for (const char* path : {SlotFilePath(0), kOptionsPath, kScorePath}) {
    EXPECT_NE(errors.find("could not save " + test::ScratchDir::Full(path) + ": "), std::string::npos)
        << path << " in:\n"
        << errors;
  }
}

}  // namespace
}  // namespace vsp
