// The file facility: reading files by path, from the data archive when archive
// use is on and the archive of the path's first folder exists, else from
// loose files. A damaged archive is reported once and ignored.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "platform/archive.h"
#include "platform/internal.h"

namespace plat {
namespace {

#ifndef VSP_ARCHIVE_KEY
#define VSP_ARCHIVE_KEY ""
#endif

// The key defaults to the build's archive key; the game sets it anyway.
struct ArchiveSettings {
  // Archive use starts off. Each setter below clears Mounted(), so the next lookup reopens
  // archives under the new settings.
  bool use = false;
  std::string extension = "dom";
  std::string key = VSP_ARCHIVE_KEY;
};

// The function-local static gives one shared settings object, created on first use. Only the
// setters and ResetFiles change it afterwards.
ArchiveSettings& Arch() {
  static ArchiveSettings a;
  return a;
}

// Mounted archives by folder name; null when the folder has no usable archive.
std::map<std::string, std::unique_ptr<archive::Reader>>& Mounted() {
  // A folder whose archive is missing or fails to open is still stored, with a null reader. Its
  // failed read and log message then happen once per folder, until the map is cleared.
  static std::map<std::string, std::unique_ptr<archive::Reader>> m;
  return m;
}

// One slot of the handle table. A loose file is read through file, while an archive entry is read
// from bytes starting at pos. inUse marks a slot that a live handle refers to.
struct OpenFile {
  std::FILE* file = nullptr;          // loose file
  std::vector<std::uint8_t> bytes;    // archive entry
  std::size_t pos = 0;
  bool inUse = false;
};

// Folder that relative paths are read from ("" for the working directory).
std::string& DataRoot() {
  static std::string root;
  return root;
}

// Absolute paths, empty paths and an empty root pass through unchanged. For example, root "game"
// and path "data/x.png" give "game/data/x.png".
std::string Located(const std::string& path) {
  if (DataRoot().empty() || path.empty() || path[0] == '/') return path;
  return DataRoot() + "/" + path;
}

std::vector<OpenFile>& Files() {
  static std::vector<OpenFile> files;
  return files;
}

// Backslashes become slashes, then every leading "./" is removed: ".\\./data/a" becomes
// "././data/a" and ends as "data/a". A null path gives an empty string.
std::string Normalise(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  return p;
}

// *ok reports whether the file opened, apart from the result, so an existing empty file still
// counts as read.
std::vector<std::uint8_t> ReadLoose(const std::string& path, bool* ok) {
  std::ifstream in(Located(path), std::ios::binary);
  *ok = static_cast<bool>(in);
  if (!in) return {};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The archive responsible for a path and the path inside it, or null.
const archive::Reader* ArchiveFor(const std::string& path, std::string* inner) {
  if (!Arch().use) return nullptr;
  // Only the text before the first slash picks the archive. With the default extension,
  // "data/img/a.png" looks for "data.dom" and reads "img/a.png" inside it. A path with no slash,
  // or one starting with a slash, has no archive.
  const std::size_t slash = path.find('/');
  if (slash == std::string::npos || slash == 0) return nullptr;
  const std::string folder = path.substr(0, slash);
  auto it = Mounted().find(folder);
  if (it == Mounted().end()) {
    std::unique_ptr<archive::Reader> reader;
    const std::string file = folder + "." + Arch().extension;
    bool ok = false;
    std::vector<std::uint8_t> bytes = ReadLoose(file, &ok);
    if (ok) {
      reader = std::make_unique<archive::Reader>();
      std::string error;
      if (!reader->Open(std::move(bytes), Arch().key, &error)) {
        detail::LogPath(("archive not used (" + error + ")").c_str(), file.c_str());
        reader.reset();
      }
    }
    it = Mounted().emplace(folder, std::move(reader)).first;
  }
  // *inner is written only when an archive is returned.
  if (!it->second) return nullptr;
  *inner = path.substr(slash + 1);
  return it->second.get();
}

OpenFile* Get(FileHandle handle) {
  auto& files = Files();
  // A handle is its slot index plus one, so 0 and negative handles never match a slot. A closed
  // slot also yields null.
  if (handle <= 0 || static_cast<std::size_t>(handle) > files.size()) return nullptr;
  OpenFile& f = files[static_cast<std::size_t>(handle) - 1];
  return f.inUse ? &f : nullptr;
}

}  // namespace

namespace detail {

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* out) {
  const std::string p = Normalise(path);
  std::string inner;
  // When there is no archive, or the entry is not in it, the loose file at the same path is read
  // instead.
  if (const archive::Reader* r = ArchiveFor(p, &inner); r && r->Read(inner, out)) return true;
  bool ok = false;
  *out = ReadLoose(p, &ok);
  return ok;
}

const std::string& ArchiveKey() { return Arch().key; }

void ResetFiles() {
  for (OpenFile& f : Files()) {
    if (f.file) std::fclose(f.file);
  }
  Files().clear();
  Mounted().clear();
  Arch() = ArchiveSettings{};
  DataRoot().clear();
}

}  // namespace detail

void SetDataRoot(const char* folder) {
  DataRoot() = folder ? folder : "";
  // Archive files are located under the data root, so changing the root drops the mounted ones.
  Mounted().clear();
}

void SetArchiveUse(int on) {
  Arch().use = on != 0;
  Mounted().clear();
}

void SetArchiveExtension(const char* extension) {
  Arch().extension = extension ? extension : "";
  Mounted().clear();
}

void SetArchiveKey(const char* key) {
  Arch().key = key ? key : "";
  Mounted().clear();
}

std::int64_t FileSize(const char* path) {
  const std::string p = Normalise(path);
  std::string inner;
  if (const archive::Reader* r = ArchiveFor(p, &inner)) {
    const std::int64_t size = r->Size(inner);
    // A negative size means the entry is not in the archive. The loose file is then measured by
    // seeking to its end.
    if (size >= 0) return size;
  }
  std::FILE* f = std::fopen(Located(p).c_str(), "rb");
  if (!f) return -1;
  std::int64_t size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size;
}

FileHandle FileOpen(const char* path) {
  const std::string p = Normalise(path);
  if (p.empty()) return 0;
  OpenFile of;
  of.inUse = true;
  std::string inner;
  const archive::Reader* r = ArchiveFor(p, &inner);
  // An archive entry is read whole into memory. Otherwise the loose file is opened, and a failed
  // open records the path in missingFiles and returns 0.
  if (!(r && r->Read(inner, &of.bytes))) {
    of.file = std::fopen(Located(p).c_str(), "rb");
    if (!of.file) {
      detail::S().missingFiles.push_back(p);
      return 0;
    }
  }
  auto& files = Files();
  // The first closed slot is reused, so a closed handle's number can come back. If no slot is
  // free, the table grows and the new handle equals its size.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].inUse) {
      files[i] = std::move(of);
      return static_cast<FileHandle>(i + 1);
    }
  }
  files.push_back(std::move(of));
  return static_cast<FileHandle>(files.size());
}

std::int64_t FileRead(void* dst, std::int64_t size, FileHandle handle) {
  OpenFile* f = Get(handle);
  if (!f || !dst || size <= 0) return 0;
  if (f->file) return static_cast<std::int64_t>(std::fread(dst, 1, static_cast<std::size_t>(size), f->file));
  // Archive reads are clamped to what remains after pos. At the end n is 0, so the call returns 0.
  const std::size_t n = std::min(static_cast<std::size_t>(size), f->bytes.size() - f->pos);
  if (n > 0) std::memcpy(dst, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<std::int64_t>(n);
}

int FileGetChar(FileHandle handle) {
  OpenFile* f = Get(handle);
  if (!f) return -1;
  if (f->file) {
    const int c = std::fgetc(f->file);
    return c == EOF ? -1 : c;
  }
  if (f->pos >= f->bytes.size()) return -1;
  // Bytes come back as 0..255, which keeps -1 distinct as the end of data.
  return f->bytes[f->pos++];
}

int FileClose(FileHandle handle) {
  OpenFile* f = Get(handle);
  if (!f) return -1;
  if (f->file) std::fclose(f->file);
  *f = OpenFile{};
  return 0;
}

}  // namespace plat
