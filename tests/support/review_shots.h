// Screenshots written for people to review, under <build>/review/<topic>/,
// and the weak check such tests make: that something was drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vsp::test {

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
