// A picture file: loaded whole and cut into cells, then drawn plainly,
// stretched, tinted and see-through.
#include <cstring>

#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vsp;
  constexpr const char* kPath = "data/graphics/fuzz.png";
  fuzz::EnterScratchFolder({});
  fuzz::EnsurePlatform();
  fuzz::WriteFile(kPath, data, size);
  const plat::ImageHandle whole = plat::LoadImage(kPath);
  // The game ships PNG only: nothing else may reach a decoder.
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (whole >= 0 && (size < 8 || std::memcmp(data, kPngSignature, 8) != 0)) {
    fuzz::Fail("a picture loaded from bytes that are not a PNG");
  }
  plat::ImageHandle cells[4];
  plat::LoadCutImage(kPath, 4, 2, 2, 8, 8, cells);
  for (plat::ImageHandle h : {whole, cells[0], cells[3]}) {
    plat::DrawImage(10, 10, h, 1);
    plat::DrawImageStretch(-5.5f, 3.25f, 100.5f, 60.0f, h, 1);
    plat::SetBrightness(120, 200, 255);
    plat::SetBlend(plat::BlendAlpha, 128);
    plat::DrawImage(300, 200, h, 1);
    plat::SetBlend(plat::BlendNone, 0);
    plat::SetBrightness(255, 255, 255);
  }
  // The platform keeps a picture per path for the whole run: start afresh.
  plat::Shutdown();
  return 0;
}
