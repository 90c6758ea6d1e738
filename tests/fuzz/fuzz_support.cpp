/*
 * Holds the set-up the harnesses share: one scratch working folder made by mkdtemp and removed at
 * exit, the headless platform started on demand, a reset game block, writing inputs as files, and
 * splitting off the selector byte. g_scratch is the only shared state here; once it is set, later
 * EnterScratchFolder calls return at once, so linked folders are fixed by the first call in the
 * process.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/game_state.h"
#include "frame/main_loop.h"
#include "platform/platform.h"

#ifndef VSP_FUZZ_DATA_DIR
#define VSP_FUZZ_DATA_DIR "data"
#endif

namespace vsp::fuzz {

namespace fs = std::filesystem;

namespace {

std::string g_scratch;

void RemoveScratch() {
  if (g_scratch.empty()) return;
  std::error_code ec;
  // Leaves the scratch folder before deleting it, since EnterScratchFolder made it the working
  // directory.
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(g_scratch, ec);
}

}  // namespace

void EnterScratchFolder(std::initializer_list<const char*> linkedData) {
  if (!g_scratch.empty()) return;
  const char* env = std::getenv("VSP_DATA_DIR");
  // An empty VSP_DATA_DIR counts as unset and falls back to the build's own data folder.
  const fs::path built = fs::absolute(env && *env ? env : VSP_FUZZ_DATA_DIR);
  std::string pattern = (fs::temp_directory_path() / "vsp-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern ends up holding the created
  // folder's path.
  if (!::mkdtemp(pattern.data())) Fail("cannot make a scratch folder");
  g_scratch = pattern;
  std::atexit(RemoveScratch);
  fs::current_path(g_scratch);
  fs::create_directories("data");
  for (const char* sub : linkedData) {
    // A missing sub-folder is reported on standard error and skipped; the harness goes on without
    // that link.
    if (!fs::exists(built / sub)) {
      std::fprintf(stderr, "fuzz: %s has no %s (set VSP_DATA_DIR to a built data folder)\n", built.c_str(), sub);
      continue;
    }
    fs::create_directory_symlink(built / sub, fs::path("data") / sub);
  }
}

void Teardown() {
  if (plat::IsInitialised()) plat::Shutdown();
}

bool EnsurePlatform() {
  if (plat::IsInitialised()) return false;
  plat::Settings s;
  s.backend = plat::Backend::Headless;
  s.debugToStderr = false;
  plat::Configure(s);
  if (plat::Init() != 0) Fail("the headless platform does not start");
  return true;
}

void ResetGame() {
  ResetGameState();
  InitFrameDefaults();
}

void WriteFile(const char* path, const std::uint8_t* data, std::size_t size) {
  const fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fail("cannot write the input file");
}

void RemoveFile(const char* path) {
  std::error_code ec;
  fs::remove(path, ec);
}

Selected Select(const std::uint8_t* data, std::size_t size, int choices) {
  // With three choices, input {5, a, b} gives choice 2 (5 % 3) and the two bytes after the
  // selector.
  if (size == 0) return {0, data, 0};
  return {data[0] % choices, data + 1, size - 1};
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vsp::fuzz
