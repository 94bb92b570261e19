#include "game/ads/AdPartners.h"

#include "framework/datapolicy/AdNetworkList.h"

namespace TarvellGames::Sowmere {

const std::vector<std::string>& AdPartners::List() {
  // Every network the framework's network ad layer works with.
  return Framework::Services::DataPolicy::AdNetworkList::networkAdPartnerList();
}

std::string AdPartners::NetworkListText() {
  return Framework::Services::DataPolicy::AdNetworkList(List()).ToJson();
}

}  // namespace TarvellGames::Sowmere
