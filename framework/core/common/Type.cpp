#include "framework/core/common/Type.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace TarvellGames::Framework::Common {

namespace detail {

std::string SystemNameOf(const std::type_info& info) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                                    std::free);
  std::string name = status == 0 && demangled ? demangled.get() : info.name();
  // Test and file-local types live in anonymous namespaces; they read as global.
  const std::string anon = "(anonymous namespace)::";
  for (size_t at; (at = name.find(anon)) != std::string::npos;) name.erase(at, anon.size());
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else {
      out += name[i];
    }
  }
  return out;
}

}  // namespace detail

std::string Type::Name() const {
  // Only the scopes before the template arguments count.
  const auto open = fullName_.find('<');
  const auto dot = fullName_.rfind('.', open == std::string::npos ? std::string::npos : open);
  return dot == std::string::npos ? fullName_ : fullName_.substr(dot + 1);
}

}  // namespace TarvellGames::Framework::Common
