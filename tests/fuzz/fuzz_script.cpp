// The headless driver's input script.
#include <string>
#include <vector>

#include "frame/headless_driver.h"
#include "fuzz_support.h"

// Parses the input as a headless driver script; a refusal must carry a message, and accepted
// events need non-negative, non-decreasing frames.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<vsp::ScriptEvent> events;
  std::string error;
  if (!vsp::ParseScript(text, events, error)) {
    if (error.empty()) vsp::fuzz::Fail("a refused script without a message");
    return 0;
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Equal frames pass; only a drop below the previous event's frame counts.
    if (events[i].frame < 0 || (i > 0 && events[i].frame < events[i - 1].frame)) {
      vsp::fuzz::Fail("script events out of order");
    }
  }
  return 0;
}
