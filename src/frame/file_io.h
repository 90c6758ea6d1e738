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

// One file of a queued write: WriteFileAtomic(path, data, size) on the
// writer thread. The bytes are not copied: they must stay as they are until
// the write has been reported.
struct QueuedWrite {
  const char* path;
  const void* data;
  std::size_t size;
};
constexpr int kMaxQueuedWrites = 2;

// Hands up to kMaxQueuedWrites files to the writer thread, which writes them
// one after the other with WriteFileAtomic (the files on disk and their
// safety in a crash are exactly those of a write made here), and stops at
// the first that fails. Queued writes run in the order they were queued.
// The next FinishFileWrites reports the number of files written to `done`.
void QueueFileWrites(const QueuedWrite* writes, int count, void (*done)(int written));

// Waits until every queued write has finished, then calls their `done`
// functions on this thread, in the order they were queued. The frame loop
// calls it at the start of every frame, so the result of a write queued in
// one frame shows in the next, whatever the disk's speed; tests and readers
// of the written files call it to see the files as written. Quitting the
// game and ending a headless session call it too.
void FinishFileWrites();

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
