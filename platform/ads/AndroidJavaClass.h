#pragma once
// The engine's bridge to static Java methods of the Android build. There is no
// Java runtime here: a call is recorded and does nothing.
#include <string>
#include <utility>
#include <vector>

namespace Platform::Ads {

class AndroidJavaClass {
 public:
  static void CallStatic(const std::string& className, const std::string& method) {
    calls().emplace_back(className, method);
  }
  static std::vector<std::pair<std::string, std::string>>& calls() {
    static std::vector<std::pair<std::string, std::string>> c;
    return c;
  }
};

}  // namespace Platform::Ads
