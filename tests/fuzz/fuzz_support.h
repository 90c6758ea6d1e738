// Shared set-up of the fuzz harnesses. Each harness is a libFuzzer entry
// point (LLVMFuzzerTestOneInput) that hands its input to the game's own
// loader as the bytes of the file that loader reads. The same entry points
// are linked with replay_main.cpp for the normal test suite, which replays
// every input kept under regressions/.
//
// A harness runs in a scratch folder of its own (the working directory for
// the whole process), where data/ links to the built data folder's read-only
// content and the input is written as the file under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace vsp::fuzz {

// Makes a scratch folder the working directory (once per process; removed
// at exit) and links the named sub-folders of the built data folder into its
// data/. The built data folder is $VSP_DATA_DIR, or the build's own.
void EnterScratchFolder(std::initializer_list<const char*> linkedData);

// Starts the headless platform quietly (debug lines off standard error),
// if it is not running: also after a harness input made the game shut it
// down. Returns true when it had to start it.
bool EnsurePlatform();

// Shuts the platform down if it runs: the replay program's end, so that
// leak checks see only what the game itself leaks.
void Teardown();

// Zeroes the game block and gives it the defaults of a start-up.
void ResetGame();

// Writes the bytes as a file, creating its folders; an existing file is
// replaced.
void WriteFile(const char* path, const std::uint8_t* data, std::size_t size);
void RemoveFile(const char* path);

// Splits an input into a selector (its first byte modulo `choices`) and the
// rest; an empty input selects 0 with no bytes.
struct Selected {
  int choice;
  const std::uint8_t* data;
  std::size_t size;
};
Selected Select(const std::uint8_t* data, std::size_t size, int choices);

// Stops the process the way a sanitizer report does, naming what went wrong:
// for oracles that catch wrong results which no sanitizer sees.
[[noreturn]] void Fail(const char* what);

}  // namespace vsp::fuzz
