// Files the game writes itself (options, saves, score), read and written
// with the standard library relative to the working directory, never
// through the data archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vsp {

// Writes the bytes to a new file beside `path` ("<path>.new"), flushes it to
// the disk, then renames it over `path`, so that a crash or a full disk
// during the write leaves the previous file intact. Creates the folder when
// it is missing. Returns false (leaving the old file byte for byte, and
// saying on standard error which file failed and why) when any step fails.
bool WriteFileAtomic(const char* path, const void* data, std::size_t size);

// The temporary file a write of `path` goes through ("<path>.new").
std::string TempFilePath(const char* path);

// Made once at start-up, before the game writes anything: a write beyond a
// file-size limit (ulimit -f) fails with an error instead of killing the
// game with SIGXFSZ, and the temporary files of writes cut short by a crash
// ("*.new" in the save and option folders) are removed.
void PrepareFileWrites();

// The absolute form of a path relative to the working directory, for
// messages that must say exactly which file is meant.
std::string FullPath(const char* path);

// Reads up to `size` bytes from the start of `path`. Returns the number of
// bytes read, or -1 when the file cannot be opened.
std::int64_t ReadFilePrefix(const char* path, void* data, std::size_t size);

// Size of a file in bytes, or -1 when it does not exist.
std::int64_t LocalFileSize(const char* path);

}  // namespace vsp
