// The headless driver: runs the real game loop off-screen with scripted input.
#include "frame/headless_driver.h"

int main(int argc, char** argv) { return vsp::RunHeadlessDriver(argc, argv); }
