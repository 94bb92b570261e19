/*
 * Supplies the built-in partner names and compares, writes and reads the three lists. The
 * constructor takes the local list from its caller and fills the other two from the built-in
 * tables, whereas FromJson starts from an empty object and takes all three from the text.
 */
#include "framework/datapolicy/AdNetworkList.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace TarvellGames::Framework::Services::DataPolicy {

const std::vector<std::string>& AdNetworkList::partnerList() {
  static const std::vector<std::string> list{
      "admob",    "applovin", "adcolony", "chartboost", "facebook", "fyber",    "inmobi",
      "ironsource", "maio",   "mintegral", "mopub",     "pangle",   "smaato",   "tapjoy",
      "unityads", "verve",    "vungle",   "yandex",     "bidmachine"};
  return list;
}

const std::vector<std::string>& AdNetworkList::networkAdPartnerList() {
  static const std::vector<std::string> list{"admob",  "applovin",  "adcolony", "chartboost", "facebook",
                                             "fyber",  "inmobi",    "ironsource", "mintegral", "pangle",
                                             "tapjoy", "unityads",  "vungle",   "yandex"};
  return list;
}

AdNetworkList::AdNetworkList(std::vector<std::string> local)
    : localNetworkList(std::move(local)),
      partnerNetworkList(partnerList()),
      networkAdPartnerNetworkList(networkAdPartnerList()) {}

bool AdNetworkList::Equals(const AdNetworkList& other) const {
  if (localNetworkList.size() != other.localNetworkList.size()) return false;
  // Sorting copies leaves the order in both objects untouched. Duplicates count: {a, a, b} and {a,
  // b, b} have the same size but differ after sorting.
  auto a = localNetworkList;
  auto b = other.localNetworkList;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

std::string AdNetworkList::ToJson() const {
  // ordered_json keeps the keys in the order of insertion instead of sorting them by name.
  nlohmann::ordered_json j;
  j["localNetworkList"] = localNetworkList;
  j["partnerNetworkList"] = partnerNetworkList;
  j["networkAdPartnerNetworkList"] = networkAdPartnerNetworkList;
  return j.dump();
}

std::optional<AdNetworkList> AdNetworkList::FromJson(const std::string& text) {
  // The false argument makes a syntax error come back as a discarded value instead of an
  // exception.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  AdNetworkList list;
  // A missing or null key leaves its list empty and still succeeds. A value that is not an array,
  // or an entry that is not text, fails the whole read.
  auto read = [&j](const char* key, std::vector<std::string>& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_array()) return false;
    for (const auto& e : *it) {
      if (!e.is_string()) return false;
      out.push_back(e.get<std::string>());
    }
    return true;
  };
  if (!read("localNetworkList", list.localNetworkList) || !read("partnerNetworkList", list.partnerNetworkList) ||
      !read("networkAdPartnerNetworkList", list.networkAdPartnerNetworkList))
    return std::nullopt;
  return list;
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
