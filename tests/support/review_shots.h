// Screenshots written for people to review, under <build>/review/<topic>/,
// and the weak check such tests make: that something was drawn.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_dir.h"

namespace vsp::test {

// Links the data a review draws into the current (scratch) folder: the
// folder VSP_REVIEW_DATA names (for example one built from an earlier
// commit, by scripts/review_before_after.py), else this build's. False when
// there is none.
inline bool LinkReviewData() {
  const char* other = std::getenv("VSP_REVIEW_DATA");
  if (other == nullptr || *other == 0) return ScratchDir::LinkBuiltData();
  namespace fs = std::filesystem;
  if (!fs::exists(fs::path(other) / "graphics")) return false;
  fs::create_directories("data");
  for (const char* sub : {"graphics", "sound", "font", "excel", "icon"}) {
    std::error_code ec;
    if (fs::exists(fs::path(other) / sub)) {
      fs::create_directory_symlink(fs::absolute(fs::path(other) / sub), fs::path("data") / sub, ec);
    }
  }
  return true;
}

// The review folder's name: `topic`, or the one VSP_REVIEW_TOPIC names.
inline std::string ReviewTopic(const std::string& topic) {
  const char* other = std::getenv("VSP_REVIEW_TOPIC");
  return other != nullptr && *other != 0 ? other : topic;
}

inline std::filesystem::path ReviewFolder(const std::string& topic) {
#ifdef VSP_BUILD_DIR
  const std::filesystem::path folder = std::filesystem::path(VSP_BUILD_DIR) / "review" / topic;
#else
  const std::filesystem::path folder = std::filesystem::path("review") / topic;
#endif
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

// Share of the back buffer's pixels that are not black.
inline double LitShare() {
  std::vector<std::uint8_t> rgba;
  if (plat::ReadScreenPixels(rgba) != 0) return 0.0;
  std::size_t lit = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] > 16 || rgba[i + 1] > 16 || rgba[i + 2] > 16) ++lit;
  }
  return static_cast<double>(lit) / static_cast<double>(rgba.size() / 4);
}

}  // namespace vsp::test
