#include "frame/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace vsp {

namespace {

void MakeParentFolders(const std::string& path) {
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string dir = path.substr(0, pos);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return;
  }
}

constexpr const char* kTempSuffix = ".new";

// Folders of the files the game writes, where a crash can leave temporaries.
constexpr const char* kWrittenFolders[] = {"data/save", "data/option"};

bool Failed(const std::string& path, int error) {
  std::fprintf(stderr, "vesperine: could not save %s: %s\n", FullPath(path.c_str()).c_str(), std::strerror(error));
  return false;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const char* path, const void* data, std::size_t size) {
  const std::string target(path);
  MakeParentFolders(target);
  const std::string temp = TempFilePath(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Failed(target, errno);
  const bool written = WriteAll(fd, data, size) && ::fsync(fd) == 0;
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    std::remove(temp.c_str());
    return Failed(target, error);
  }
  // Make the rename itself durable.
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {

// The writer thread and its queue: a ring of jobs numbered by three counters
// that only grow: queued (by the game), written (by the thread) and
// reported (by FinishFileWrites).
constexpr std::uint64_t kQueueJobs = 8;

struct WriteJob {
  std::string paths[kMaxQueuedWrites];
  const void* data[kMaxQueuedWrites] = {};
  std::size_t sizes[kMaxQueuedWrites] = {};
  int count = 0;
  int written = 0;
  void (*done)(int written) = nullptr;
};

struct FileWriter {
  std::mutex mutex;
  std::condition_variable wake;      // the thread has work
  std::condition_variable finished;  // a job is written
  WriteJob jobs[kQueueJobs];
  std::uint64_t queued = 0, written = 0, reported = 0;
  pid_t owner = 0;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return written < queued; });
      WriteJob& job = jobs[written % kQueueJobs];
      lock.unlock();
      int n = 0;
      while (n < job.count && WriteFileAtomic(job.paths[n].c_str(), job.data[n], job.sizes[n])) ++n;
      lock.lock();
      job.written = n;
      ++written;
      finished.notify_all();
    }
  }
};

// Made on the first queued write. A child process made by fork() has no
// writer thread, so it makes its own writer (the parent's is left alone: its
// lock may have been held at the fork). The thread is never joined: every
// way out of the game waits for the queue first (FinishFileWrites, and the
// exit handler below for any other).
FileWriter* g_writer = nullptr;

FileWriter* OwnWriter() { return g_writer && g_writer->owner == ::getpid() ? g_writer : nullptr; }

void WaitAtExit() {
  FileWriter* w = OwnWriter();
  if (!w) return;
  std::unique_lock<std::mutex> lock(w->mutex);
  w->finished.wait(lock, [w] { return w->written == w->queued; });
}

FileWriter& Writer() {
  if (FileWriter* w = OwnWriter()) return *w;
  const bool first = g_writer == nullptr;
  g_writer = new FileWriter;
  g_writer->owner = ::getpid();
  std::thread([w = g_writer] { w->Run(); }).detach();
  if (first) std::atexit(WaitAtExit);
  return *g_writer;
}

}  // namespace

void QueueFileWrites(const QueuedWrite* writes, int count, void (*done)(int written)) {
  FileWriter& w = Writer();
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    if (w.queued - w.reported >= kQueueJobs) {
      lock.unlock();
      FinishFileWrites();
      lock.lock();
    }
    WriteJob& job = w.jobs[w.queued % kQueueJobs];
    job.count = count < 0 ? 0 : (count > kMaxQueuedWrites ? kMaxQueuedWrites : count);
    for (int i = 0; i < job.count; ++i) {
      job.paths[i].assign(writes[i].path);
      job.data[i] = writes[i].data;
      job.sizes[i] = writes[i].size;
    }
    job.written = 0;
    job.done = done;
    ++w.queued;
  }
  w.wake.notify_one();
}

void FinishFileWrites() {
  FileWriter* w = OwnWriter();
  if (!w) return;
  std::unique_lock<std::mutex> lock(w->mutex);
  w->finished.wait(lock, [w] { return w->written == w->queued; });
  while (w->reported < w->written) {
    const WriteJob& job = w->jobs[w->reported % kQueueJobs];
    void (*done)(int) = job.done;
    const int written = job.written;
    ++w->reported;
    lock.unlock();
    if (done) done(written);
    lock.lock();
  }
}

std::string TempFilePath(const char* path) { return std::string(path) + kTempSuffix; }

void PrepareFileWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  namespace fs = std::filesystem;
  for (const char* folder : kWrittenFolders) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > std::strlen(kTempSuffix) && name.ends_with(kTempSuffix) && entry.is_regular_file(ec)) {
        fs::remove(entry.path(), ec);
      }
    }
  }
}

std::string FullPath(const char* path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? std::string(path) : full.lexically_normal().string();
}

std::int64_t ReadFilePrefix(const char* path, void* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const std::size_t n = std::fread(data, 1, size, f);
  std::fclose(f);
  return static_cast<std::int64_t>(n);
}

std::int64_t LocalFileSize(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace vsp
