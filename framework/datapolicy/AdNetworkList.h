#pragma once
// The ad partners in force when the player last answered the consent
// question, as the build writes them into the text resource "NetworkList".
// Only the local list takes part in the comparison.
#include <optional>
#include <string>
#include <vector>

namespace TarvellGames::Framework::Services::DataPolicy {

class AdNetworkList {
 public:
  static const std::vector<std::string>& partnerList();
  static const std::vector<std::string>& networkAdPartnerList();

  AdNetworkList() = default;
  explicit AdNetworkList(std::vector<std::string> localNetworkList);

  std::vector<std::string> localNetworkList;
  std::vector<std::string> partnerNetworkList;
  std::vector<std::string> networkAdPartnerNetworkList;

  // The same entries with the same counts, in any order: the comparison is
  // symmetric, so a changed list is always noticed.
  bool Equals(const AdNetworkList& other) const;

  std::string ToJson() const;
  // Nothing when the text is not a JSON object of text lists.
  static std::optional<AdNetworkList> FromJson(const std::string& text);
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
