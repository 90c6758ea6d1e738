// The data archive ("data.dom"): our own container for the files under one
// top-level folder.
//
// Layout (all numbers little-endian):
//   0  magic "VSPDOM01"                     8 bytes
//   8  entry count                          u32
//  12  table size in bytes                  u32
//  16  data size in bytes                   u64
//  24  CRC-32 of everything after the header (table and data as stored)
//  28  CRC-32 of the table before scrambling (a wrong key fails this)
//  32  table: per entry  u16 path length, path bytes (UTF-8, '/' separated,
//      relative to the folder), u64 offset into the data, u64 size
//      data: the file bytes, one after the other
//
// Table and data are scrambled with a keystream derived from the key string,
// so the files are not plain in the archive. The keystream is addressable by
// position, so any entry can be read on its own. This code has no SDL in it:
// the packer tool builds it too.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::archive {

constexpr char kMagic[8] = {'V', 'S', 'P', 'D', 'O', 'M', '0', '1'};
constexpr std::size_t kHeaderSize = 32;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// XORs `size` bytes at `data` with the keystream of `key` starting at stream
// position `position`. `stream` separates the table stream from the data one.
void Scramble(std::uint8_t* data, std::size_t size, const std::string& key, std::uint64_t stream,
              std::uint64_t position);

struct Entry {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// An archive read fully into memory and checked.
class Reader {
 public:
  // Returns false (with a reason in error) when the bytes are not a valid
  // archive for this key; the reader is then empty.
  bool Open(std::vector<std::uint8_t> bytes, const std::string& key, std::string* error);
  bool Has(const std::string& path) const { return entries_.count(path) != 0; }
  // Size of an entry, -1 when missing.
  std::int64_t Size(const std::string& path) const;
  // Plain bytes of an entry; false when missing.
  bool Read(const std::string& path, std::vector<std::uint8_t>* out) const;
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::string key_;
  std::size_t dataStart_ = 0;
  std::unordered_map<std::string, Entry> entries_;
};

struct PackFile {
  std::string path;  // relative, '/' separated
  std::vector<std::uint8_t> bytes;
};

// Builds the archive bytes of the given files.
std::vector<std::uint8_t> Pack(const std::vector<PackFile>& files, const std::string& key);

}  // namespace plat::archive
