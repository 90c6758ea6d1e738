/*
 * Allocates the one game block on first use and resets it by zeroing it.
 */
#include "frame/game_state.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vsp {

static_assert(std::is_trivially_copyable_v<GameState>, "the block is zeroed and copied as bytes");

namespace detail {

GameState* g_state = nullptr;

GameState& AllocateGameState() {
  if (!g_state) {
    // calloc returns the block already zeroed; aborting on failure means G() never hands out a
    // null block.
    g_state = static_cast<GameState*>(std::calloc(1, sizeof(GameState)));
    if (!g_state) std::abort();
  }
  return *g_state;
}

}  // namespace detail

void ResetGameState() { std::memset(&G(), 0, sizeof(GameState)); }

}  // namespace vsp
