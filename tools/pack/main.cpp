// vsp-pack DIR OUT.dom KEY
//
// Packs every regular file under DIR into an archive whose entry paths are
// relative to DIR ("graphics/title.png" for DIR/graphics/title.png). The game
// reads "data/graphics/title.png" from "data.dom" when archive use is on.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archive.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vsp-pack DIR OUT.dom KEY\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const std::string key = argv[3];
  // This only warns: packing goes on with a key of any length.
  if (key.size() != 10) std::fprintf(stderr, "vsp-pack: warning: the key should be 10 characters\n");

  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "vsp-pack: %s is not a folder\n", argv[1]);
    return 1;
  }
  std::vector<plat::archive::PackFile> files;
  // The error_code form ends the loop at the first listing error, which is reported after the
  // loop.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    plat::archive::PackFile f;
    // The entry path is relative to DIR with '/' separators, and its UTF-8 bytes are copied as
    // they are into std::string.
    const std::u8string rel = fs::relative(it->path(), dir).generic_u8string();
    f.path.assign(rel.begin(), rel.end());
    if (f.path.size() > 0xFFFF) {
      std::fprintf(stderr, "vsp-pack: path too long: %s\n", f.path.c_str());
      return 1;
    }
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vsp-pack: cannot read %s\n", it->path().string().c_str());
      return 1;
    }
    f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    files.push_back(std::move(f));
  }
  if (ec) {
    std::fprintf(stderr, "vsp-pack: cannot list %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  // Sorting by path makes the archive's order independent of the order in which the folder is
  // listed.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });

  const std::vector<std::uint8_t> bytes = plat::archive::Pack(files, key);
  const std::string out = argv[2];
  // Writing goes to OUT.tmp and is renamed only after it succeeds, so a failed write never leaves
  // a partial OUT.dom under the final name.
  const std::string tmp = out + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!o) {
      std::fprintf(stderr, "vsp-pack: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  fs::rename(tmp, out, ec);
  if (ec) {
    std::fprintf(stderr, "vsp-pack: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("vsp-pack: %zu files, %zu bytes -> %s\n", files.size(), bytes.size(), out.c_str());
  return 0;
}
