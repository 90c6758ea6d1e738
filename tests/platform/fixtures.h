// Helpers of the platform tests: a headless session, a scratch folder, and
// small PNG files written without any image library.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"

namespace vsptest {

// A headless session for the duration of a test, in a fresh scratch folder
// that is the working directory meanwhile.
class HeadlessTest : public ::testing::Test {
 protected:
  // The scratch folder's name joins the process id and the test name, so parallel test processes
  // and successive tests never share a folder. Anything left from an earlier run is removed first.
  // The working directory changes before plat::Init, so every relative path the session opens
  // resolves inside the scratch folder.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("vsp_platform_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    plat::Settings s;
    s.backend = plat::Backend::Headless;
    s.seed = 7;
    s.debugToStderr = false;
    // recordDrawCalls_ is read only here, so a subclass must set it before calling
    // HeadlessTest::SetUp, as DrawLogTest does.
    s.recordDrawCalls = recordDrawCalls_;
    plat::Configure(s);
    ASSERT_EQ(plat::Init(), 0);
  }
  void TearDown() override {
    // The session is shut down before the working directory is restored and the folder deleted, so
    // nothing it opened is still in use.
    plat::Shutdown();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  // Pixel at (x, y) of the back buffer as 0xRRGGBB.
  static std::uint32_t Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    // The buffer is row-major with four bytes per pixel and kScreenWidth pixels per row; for
    // example (1, 0) starts at byte 4. The fourth byte of each pixel is left out of the result.
    const std::size_t i = (static_cast<std::size_t>(y) * plat::kScreenWidth + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
  }
  static std::vector<std::uint8_t> Screen() {
    std::vector<std::uint8_t> rgba;
    // EXPECT_EQ is used instead of ASSERT_EQ because gtest's ASSERT macros only work in functions
    // that return void.
    EXPECT_EQ(plat::ReadScreenPixels(rgba), 0);
    return rgba;
  }

  bool recordDrawCalls_ = false;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // A bare file name has an empty parent path, so "." is created instead.
  std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An RGBA picture and its PNG encoding (stored deflate blocks).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB per pixel
  // Every pixel starts as fill. Set and Fill index row by row and do not check bounds; Fill covers
  // x to x + w - 1 and y to y + h - 1.
  Picture(int w, int h, std::uint32_t fill) : width(w), height(h), argb(static_cast<std::size_t>(w * h), fill) {}
  void Set(int x, int y, std::uint32_t c) { argb[static_cast<std::size_t>(y * width + x)] = c; }
  void Fill(int x, int y, int w, int h, std::uint32_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
};

// This returns the CRC-32 register without the final inversion, so calls can be chained; EncodePng
// inverts the result itself.
inline std::uint32_t PngCrc(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc;
}

inline std::vector<std::uint8_t> EncodePng(const Picture& pic) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < pic.height; ++y) {
    // Each scanline begins with PNG filter type 0 (None), so the raw data is width * 4 + 1 bytes
    // per row.
    raw.push_back(0);
    for (int x = 0; x < pic.width; ++x) {
      const std::uint32_t c = pic.argb[static_cast<std::size_t>(y * pic.width + x)];
      // The colour is reordered from 0xAARRGGBB to the R, G, B, A byte order of PNG colour type 6.
      raw.push_back(static_cast<std::uint8_t>(c >> 16));
      raw.push_back(static_cast<std::uint8_t>(c >> 8));
      raw.push_back(static_cast<std::uint8_t>(c));
      raw.push_back(static_cast<std::uint8_t>(c >> 24));
    }
  }
  // This is a zlib header followed only by stored (uncompressed) deflate blocks. The Adler-32
  // trailer is computed over the uncompressed bytes.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes. For example, 640 x 480 gives 480 * 2561 = 1,229,280
  // bytes: 18 full blocks and a last one of 49,650. The off == 0 test makes empty data still
  // produce one empty final block.
  for (std::size_t off = 0; off < raw.size() || off == 0; off += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - off);
    // The header byte sets BFINAL only on the block that reaches the end; the stored block type is
    // 0.
    z.push_back(off + n >= raw.size() ? 1 : 0);
    // LEN and its ones' complement NLEN, each little-endian.
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(off),
             raw.begin() + static_cast<std::ptrdiff_t>(off + n));
    if (off + n >= raw.size()) break;
  }
  const std::uint32_t adler = (b << 16) | a;
  // The Adler-32 trailer is written big-endian, unlike the block lengths.
  for (int s = 24; s >= 0; s -= 8) z.push_back(static_cast<std::uint8_t>(adler >> s));

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each chunk is written as a big-endian length, the type and data, then a CRC covering the type
  // and data but not the length.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    const std::uint32_t len = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(len >> s));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const std::uint32_t crc = ~PngCrc(body.data(), body.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(crc >> s));
  };
  std::vector<std::uint8_t> ihdr;
  for (std::uint32_t v : {static_cast<std::uint32_t>(pic.width), static_cast<std::uint32_t>(pic.height)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
  // Bit depth 8, colour type 6 (RGBA), then default compression, filter and interlace methods.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

inline void WritePng(const std::filesystem::path& path, const Picture& pic) { WriteFile(path, EncodePng(pic)); }

// Runs a command and returns its standard output ("" on failure).
inline std::string RunCommand(const std::string& command) {
  std::string out;
  // Output is gathered in pieces of up to 511 characters. If popen fails, the result is empty.
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// A font file of the system found by family name, "" when there is none.
inline std::string SystemFont(const std::string& family) {
  std::string path = RunCommand("fc-match -f '%{file}' '" + family + "' 2>/dev/null");
  // Empty output, for example when fc-match is absent, or a path not on disk both give "".
  if (path.empty() || !std::filesystem::exists(path)) return {};
  return path;
}

}  // namespace vsptest
