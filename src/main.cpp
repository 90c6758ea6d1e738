// The game: the window backend and the main loop.
#include "frame/main_loop.h"

int main() { return vsp::RunWindowGame(); }
