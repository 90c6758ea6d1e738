// The game's own files that decide whether it can run: the data it cannot
// play without, checked once before the first frame, and a damaged save or
// score file, which ends the game.
#pragma once

#include "platform/platform.h"

namespace vsp {

// Checks that the data was found (folders.dataRoot is not empty) and holds
// the files that play cannot go on without: the three map layers and the
// initial character table. (Every other missing file is only reported on
// the debug console, and the game goes on without it.) The files are looked
// for through the file facility, so loose or in the archive. When something
// is missing, shows one message box, with the same line on standard error,
// that names what is missing and where the game looked, and returns false:
// the caller then ends the program with a non-zero exit code.
bool CheckGameData(const plat::GameFolders& folders);

// The folders of a run that reads and writes in the working directory (the
// headless driver, tests): the data is there when it holds data/ or
// data.dom.
plat::GameFolders FoldersInWorkingDirectory();

// A save or score file failed its check: the message box for edited files,
// which names the file with its full path and says what the player can do
// (`advice`, UTF-8), then the orderly end: the platform shuts down and the
// loop ends at the next frame.
void ReportDamagedFile(const char* path, const char* advice);

// Whether the run is ending because of a damaged file (the program then
// exits with a non-zero code). StartUp clears it.
bool EndingOnDamagedFile();
void ClearDamagedFileEnding();

}  // namespace vsp
