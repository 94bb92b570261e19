#include "framework/datapolicy/contracts/OFACIntegration.h"

#include "platform/scene/Settings.h"

namespace TarvellGames::Framework::Services::DataPolicy {

std::string OFACIntegrationServiceConsts::API::PRODUCTION_URL() {
  return Platform::Settings::GetString(SETTING__PRODUCTION_URL, "");
}
std::string OFACIntegrationServiceConsts::API::SHARED_SECRET_KEY() {
  return Platform::Settings::GetString(SETTING__SHARED_SECRET_KEY, "");
}
std::string InstrumentsSDKServiceConsts::API::PRODUCTION_URL() {
  return Platform::Settings::GetString(SETTING__PRODUCTION_URL, "");
}
std::string InstrumentsSDKServiceConsts::API::SHARED_SECRET() {
  return Platform::Settings::GetString(SETTING__SHARED_SECRET, "");
}

void CheckIPRequest::ReadJson(const Core::TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  reader.Read("IP", IP);
}

void CheckIPResponse::ReadJson(const Core::TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  // An absent or null status leaves the field false. Any other type than a truth value throws, so
  // the text "true" is refused, not converted.
  if (const auto* status = reader.Find("ResponseStatus"); status && !status->is_null()) {
    if (!status->is_boolean()) throw Core::TGRESTReadError("ResponseStatus is not a truth value");
    ResponseStatus = status->get<bool>();
  }
  reader.Read("Action", Action);
  reader.Read("Reason", Reason);
  reader.Read("Detail", Detail);
}

std::string CheckIPResponse::ClientOFACStatus() const {
  using Actions = OFACIntegrationServiceConsts::CORVAXA_OFAC_ACTIONS;
  using State = OFACIntegrationServiceConsts::CLIENT_OFAC_STATE;
  // The comparison is exact: "reject" blocks, while "Reject" falls through to the error state.
  if (Action.empty() || Action == Actions::SCREEN) return State::ENABLED;
  if (Action == Actions::REJECT) return State::BLOCKED;
  return State::ERROR;
}

std::optional<std::string> GetPublicIPRESTResponse::CreateValidationString(const std::string& sharedS) const {
  // The parts are joined even when one is empty, so an empty address leaves two dashes side by
  // side.
  return std::to_string(ResponseTimestamp) + "-" + IPAddress + "-" + sharedS;
}

void GetPublicIPRESTResponse::ReadJson(const Core::TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  reader.Read("ipAddress", IPAddress);
}

std::future<std::shared_ptr<GetPublicIPRESTResponse>> MockInstrumentsSDKServiceAPIAdapter::GetPublicIP() {
  std::promise<std::shared_ptr<GetPublicIPRESTResponse>> promise;
  try {
    auto reply = std::make_shared<GetPublicIPRESTResponse>();
    reply->IPAddress = "0.0.0.0";
    promise.set_value(std::move(reply));
  } catch (...) {
    // A failure reaches the caller through the future's get(), as it would from a real
    // asynchronous call, and is not thrown from here.
    promise.set_exception(std::current_exception());
  }
  return promise.get_future();
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
