// A scratch folder that becomes the working directory for one test, so
// relative paths like "data/option/..." land there; removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace vsp::test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vsp-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : "";
    old_ = std::filesystem::current_path();
    if (!path_.empty()) std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The full path of a file relative to the scratch folder, as messages
  // name it.
  static std::string Full(const std::string& relative) {
    return (std::filesystem::current_path() / relative).lexically_normal().string();
  }

  // Links the read-only content of the built data folder (pictures, sounds,
  // fonts, tables) into this folder's data/, so a test sees the real assets
  // while the files it writes (options, saves, score) stay in the scratch
  // folder. Returns false when the build has no content.
  static bool LinkBuiltData() { return LinkBuiltData({"graphics", "sound", "font", "excel", "icon"}); }
  // The same for chosen sub-folders only (for example the pictures, sounds
  // and font without the tables, when a test writes its own tables).
  static bool LinkBuiltData(std::initializer_list<const char*> subs) {
#ifdef VSP_BUILD_DIR
    namespace fs = std::filesystem;
    const fs::path built = fs::path(VSP_BUILD_DIR) / "data";
    if (!fs::exists(built / "graphics")) return false;
    fs::create_directories("data");
    for (const char* sub : subs) {
      std::error_code ec;
      if (fs::exists(built / sub)) fs::create_directory_symlink(built / sub, fs::path("data") / sub, ec);
    }
    return true;
#else
    (void)subs;
    return false;
#endif
  }

  // Writes a file (relative to the scratch folder), creating its folders.
  static void Write(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p(relative);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& relative) {
    std::ifstream in(relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

}  // namespace vsp::test
