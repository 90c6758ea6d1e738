#include "frame/text.h"

#include <map>
#include <string>

#include "platform/platform.h"

namespace vsp {

const char* Sjis(const char* utf8) {
  // std::map never moves its nodes, so the returned pointers stay valid.
  static std::map<std::string, std::string> cache;
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, plat::Utf8ToSjis(utf8)).first;
  return it->second.c_str();
}

}  // namespace vsp
