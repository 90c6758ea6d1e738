// Where the game's files live: the data folder (found beside the executable
// or in the installed place relative to it, and only when it holds the
// game's marker file), the folder the options, saves and score are kept in
// (the game folder itself when it is writable and not installed, else the
// player's own folder under $XDG_DATA_HOME), and the screenshot folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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

std::string ScreenshotFolder(const char* xdgPicturesDir, const char* xdgConfigHome, const char* home) {
  const std::string homeDir = home ? home : "";
  std::string pictures;
  if (xdgPicturesDir && xdgPicturesDir[0] == '/') pictures = xdgPicturesDir;
  if (pictures.empty()) {
    // user-dirs.dirs holds lines like XDG_PICTURES_DIR="$HOME/Pictures".
    fs::path config = xdgConfigHome && xdgConfigHome[0] == '/' ? fs::path(xdgConfigHome)
                      : homeDir.empty()                        ? fs::path()
                                                               : fs::path(homeDir) / ".config";
    std::ifstream dirs(config / "user-dirs.dirs");
    for (std::string line; !config.empty() && std::getline(dirs, line);) {
      const std::string key = "XDG_PICTURES_DIR=\"";
      if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
      std::string value = line.substr(key.size(), line.size() - key.size() - 1);
      if (value.rfind("$HOME", 0) == 0) value = homeDir.empty() ? std::string() : homeDir + value.substr(5);
      // "$HOME/" alone means the folder is switched off.
      while (value.size() > 1 && value.back() == '/') value.pop_back();
      if (value.empty() || value[0] != '/' || value == homeDir) value.clear();
      pictures = value;
    }
  }
  if (pictures.empty() && !homeDir.empty()) pictures = (fs::path(homeDir) / "Pictures").string();
  return pictures.empty() ? std::string() : (fs::path(pictures) / "Vesperine").string();
}

std::string SaveScreenshotToPictures() {
  const std::string folder =
      ScreenshotFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  std::error_code ec;
  if (folder.empty() || (fs::create_directories(folder, ec), ec)) {
    std::fprintf(stderr, "vesperine: no folder for the screenshot (%s)\n",
                 folder.empty() ? "$HOME is not set" : (folder + ": " + ec.message()).c_str());
    return {};
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path = (fs::path(folder) / ("vesperine-" + std::string(stamp) + ".png")).string();
  for (int n = 2; fs::exists(path, ec); ++n) {
    path = (fs::path(folder) / ("vesperine-" + std::string(stamp) + "-" + std::to_string(n) + ".png")).string();
  }
  if (SaveScreenshot(path.c_str()) != 0) {
    std::fprintf(stderr, "vesperine: could not write the screenshot %s\n", path.c_str());
    return {};
  }
  std::fprintf(stderr, "vesperine: screenshot saved to %s\n", path.c_str());
  return path;
}

}  // namespace plat
