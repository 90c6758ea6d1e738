#include "frame/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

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
