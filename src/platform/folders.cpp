// Where the game's files live: the data folder (found beside the executable
// or in the installed place relative to it, and only when it holds the
// game's marker file) and the folder the options, saves and score are kept
// in (the game folder itself when it is writable and not installed, else the
// player's own folder under $XDG_DATA_HOME).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/archive.h"
#include "platform/internal.h"

#ifndef VSP_INSTALLED_DATA_DIR
#define VSP_INSTALLED_DATA_DIR "../share/vesperine"
#endif

namespace plat {

namespace fs = std::filesystem;

namespace {

bool FirstLineIsMarker(std::istream& in) {
  std::string line;
  return static_cast<bool>(std::getline(in, line)) && line == kDataMarkerText;
}

// Whether the folder holds the game's data: data/<marker> as a loose file, or
// inside data.dom when the data is packed.
bool HoldsGameData(const fs::path& root) {
  std::ifstream loose(root / kDataMarker, std::ios::binary);
  if (loose && FirstLineIsMarker(loose)) return true;
  std::error_code ec;
  const fs::path packed = root / "data.dom";
  if (!fs::is_regular_file(packed, ec)) return false;
  std::ifstream in(packed, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  archive::Reader reader;
  std::string error;
  std::vector<std::uint8_t> marker;
  const std::string inner = std::string(kDataMarker).substr(std::string("data/").size());
  if (!reader.Open(std::move(bytes), detail::ArchiveKey(), &error) || !reader.Read(inner, &marker)) return false;
  std::istringstream text(std::string(marker.begin(), marker.end()));
  return FirstLineIsMarker(text);
}

fs::path Tidy(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : abs;
}

}  // namespace

std::string PlayerFolder(const char* xdgDataHome, const char* home) {
  // A relative $XDG_DATA_HOME is invalid and ignored.
  if (xdgDataHome && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / "vesperine").string();
  if (home && home[0] != 0) return (fs::path(home) / ".local" / "share" / "vesperine").string();
  return {};
}

GameFolders FindGameFolders(const std::string& exeDir, const char* xdgDataHome, const char* home) {
  GameFolders f;
  if (exeDir.empty()) return f;
  const fs::path beside = Tidy(exeDir);
  const fs::path installed = Tidy(beside / VSP_INSTALLED_DATA_DIR);
  for (const fs::path& root : {beside, installed}) {
    f.searched.push_back((root / "data").string());
    if (!HoldsGameData(root)) continue;
    f.dataRoot = root.string();
    // A build or unpacked folder keeps the player's files in its own data/
    // while it can; an installed game never writes where it is installed.
    f.portable = root == beside && ::access((root / "data").c_str(), W_OK) == 0;
    f.userRoot = f.portable ? f.dataRoot : PlayerFolder(xdgDataHome, home);
    return f;
  }
  return f;
}

GameFolders UseGameFolders() {
  std::string exeDir;
  if (char* base = SDL_GetBasePath()) {
    exeDir = base;
    SDL_free(base);
  }
  GameFolders f = FindGameFolders(exeDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (f.dataRoot.empty()) return f;
  SetDataRoot(f.dataRoot.c_str());
  std::error_code ec;
  if (f.userRoot.empty()) {
    std::fprintf(stderr, "vesperine: neither $XDG_DATA_HOME nor $HOME is set: settings and saves cannot be kept\n");
  } else if (fs::create_directories(f.userRoot, ec); ec) {
    std::fprintf(stderr, "vesperine: cannot create %s (%s): settings and saves cannot be kept\n", f.userRoot.c_str(),
                 ec.message().c_str());
    f.userRoot.clear();
  }
  // The player's files are written relative to the working directory. Without
  // a folder of the player's own, the data folder is used: an installed one
  // is read-only, so saving fails and says so instead of writing elsewhere.
  fs::current_path(f.userRoot.empty() ? f.dataRoot : f.userRoot, ec);
  return f;
}

}  // namespace plat
