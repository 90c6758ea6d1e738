/*
 * Builds and reads the scrambled single-file archive laid out in the header. Pack writes the path
 * table and the file data side by side and takes a CRC of the plain table. It then scrambles both
 * with position-addressed keystreams and puts the header in front, with a CRC of the body as
 * stored. Reader::Open checks the header, the sizes and the body CRC, then descrambles only its
 * own copy of the table to check the key and build the path map. It keeps the archive bytes still
 * scrambled, and Read descrambles one entry at a time from that entry's offset.
 */
#include "platform/archive.h"

#include <array>
#include <cstring>

namespace plat::archive {
namespace {

// A fixed 64-bit mixer: each input gives a well-spread output word, used both for the key seed and
// for every keystream block.
std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The seed depends on both the key and the stream number, so the table and the data get different
// keystreams under the same key.
std::uint64_t KeySeed(const std::string& key, std::uint64_t stream) {
  // FNV-1a over the key, then mixed with the stream number.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return SplitMix(h ^ SplitMix(stream + 0x5653504Bull));
}

// The table-driven reflected CRC-32 lookup, one entry per byte value; it is built on the first
// call and shared afterwards.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// The Put helpers append the value least significant byte first, matching the little-endian layout
// Get reads back.
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  for (int i = 0; i < 2; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>& v, std::uint64_t x) {
  for (int i = 0; i < 8; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
// Reads `bytes` bytes, at most eight, little-endian; the caller must have checked that they lie
// inside the buffer.
std::uint64_t Get(const std::uint8_t* p, int bytes) {
  std::uint64_t x = 0;
  for (int i = 0; i < bytes; ++i) x |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return x;
}

// Pack, Open and Read must all use the same two stream numbers, or the key check and the entry
// bytes come out wrong.
constexpr std::uint64_t kTableStream = 1;
constexpr std::uint64_t kDataStream = 2;

}  // namespace

// The input and the output are inverted, so passing a previous result as `crc` continues that
// checksum; Pack chains the table and the data this way into one body CRC.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  const auto& t = CrcTable();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The keystream byte at absolute position pos is byte pos % 8 of the word derived for block pos /
// 8. For position 13, the first word is block 1, starting at byte 5, and three bytes are done
// before block 2 begins. XOR undoes itself, so the same call descrambles.
void Scramble(std::uint8_t* data, std::size_t size, const std::string& key, std::uint64_t stream,
              std::uint64_t position) {
  const std::uint64_t seed = KeySeed(key, stream);
  std::size_t i = 0;
  while (i < size) {
    const std::uint64_t pos = position + i;
    const std::uint64_t block = pos / 8;
    const std::uint64_t word = SplitMix(seed ^ (block * 0xD6E8FEB86659FD93ull));
    for (unsigned b = static_cast<unsigned>(pos % 8); b < 8 && i < size; ++b, ++i) {
      data[i] ^= static_cast<std::uint8_t>(word >> (8 * b));
    }
  }
}

// Offsets in the table are relative to the start of the data, and entries are stored in the order
// given.
std::vector<std::uint8_t> Pack(const std::vector<PackFile>& files, const std::string& key) {
  std::vector<std::uint8_t> table;
  std::vector<std::uint8_t> data;
  for (const PackFile& f : files) {
    Put16(table, static_cast<std::uint16_t>(f.path.size()));
    table.insert(table.end(), f.path.begin(), f.path.end());
    Put64(table, data.size());
    Put64(table, f.bytes.size());
    data.insert(data.end(), f.bytes.begin(), f.bytes.end());
  }
  // Taken before scrambling, so Open can tell a wrong key from damaged bytes.
  const std::uint32_t tableCrc = Crc32(table.data(), table.size());
  Scramble(table.data(), table.size(), key, kTableStream, 0);
  Scramble(data.data(), data.size(), key, kDataStream, 0);

  std::vector<std::uint8_t> out(kMagic, kMagic + 8);
  Put32(out, static_cast<std::uint32_t>(files.size()));
  Put32(out, static_cast<std::uint32_t>(table.size()));
  Put64(out, data.size());
  // Taken over the scrambled bytes, so Open can check it before knowing whether the key is right.
  std::uint32_t bodyCrc = Crc32(table.data(), table.size());
  bodyCrc = Crc32(data.data(), data.size(), bodyCrc);
  Put32(out, bodyCrc);
  Put32(out, tableCrc);
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

bool Reader::Open(std::vector<std::uint8_t> bytes, const std::string& key, std::string* error) {
  entries_.clear();
  bytes_.clear();
  auto fail = [&](const char* why) {
    if (error) *error = why;
    entries_.clear();
    return false;
  };
  // Anything shorter than the header, or with other magic bytes, is rejected before any field is
  // read.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0) {
    return fail("not an archive (bad header)");
  }
  const std::uint64_t count = Get(&bytes[8], 4);
  const std::uint64_t tableSize = Get(&bytes[12], 4);
  const std::uint64_t dataSize = Get(&bytes[16], 8);
  const std::uint32_t bodyCrc = static_cast<std::uint32_t>(Get(&bytes[24], 4));
  const std::uint32_t tableCrc = static_cast<std::uint32_t>(Get(&bytes[28], 4));
  const std::uint64_t body = bytes.size() - kHeaderSize;
  // The data must fill exactly what is left after the table; extra or missing bytes fail here.
  if (tableSize > body || dataSize != body - tableSize) return fail("archive size mismatch");
  if (Crc32(&bytes[kHeaderSize], body) != bodyCrc) return fail("archive checksum mismatch");

  std::vector<std::uint8_t> table(bytes.begin() + kHeaderSize,
                                  bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + tableSize));
  Scramble(table.data(), table.size(), key, kTableStream, 0);
  // Only the table is descrambled here; a wrong key gives a table whose CRC differs from the
  // stored one.
  if (Crc32(table.data(), table.size()) != tableCrc) return fail("archive key mismatch");

  std::size_t p = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The checks subtract from the remaining size rather than adding to p, so a large length
    // cannot wrap past the end.
    if (table.size() - p < 2) return fail("archive table truncated");
    const std::size_t len = static_cast<std::size_t>(Get(&table[p], 2));
    p += 2;
    if (table.size() - p < len + 16) return fail("archive table truncated");
    std::string path(reinterpret_cast<const char*>(&table[p]), len);
    p += len;
    Entry e;
    e.offset = Get(&table[p], 8);
    e.size = Get(&table[p + 8], 8);
    p += 16;
    if (e.offset > dataSize || e.size > dataSize - e.offset) return fail("archive entry out of range");
    // A path that appears twice keeps the later entry.
    entries_[path] = e;
  }
  // The bytes stay scrambled; each Read descrambles a copy of one entry.
  bytes_ = std::move(bytes);
  key_ = key;
  dataStart_ = kHeaderSize + static_cast<std::size_t>(tableSize);
  return true;
}

std::int64_t Reader::Size(const std::string& path) const {
  auto it = entries_.find(path);
  return it == entries_.end() ? -1 : static_cast<std::int64_t>(it->second.size);
}

bool Reader::Read(const std::string& path, std::vector<std::uint8_t>* out) const {
  auto it = entries_.find(path);
  if (it == entries_.end()) return false;
  const Entry& e = it->second;
  const std::uint8_t* src = bytes_.data() + dataStart_ + e.offset;
  out->assign(src, src + e.size);
  // Starting the data stream at the entry's offset lines its keystream up with the one Pack used
  // for the same bytes.
  Scramble(out->data(), out->size(), key_, kDataStream, e.offset);
  return true;
}

}  // namespace plat::archive
