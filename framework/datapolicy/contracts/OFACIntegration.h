/*
 * Splits each of the two services into a caller's side and a transport side. The service
 * interfaces hand results to callbacks as text, while the adapter interfaces return futures of
 * whole reply records. The records extend the shared REST base classes, and the constants structs
 * hold endpoints, time limits and the names of the settings to read.
 */
#pragma once
// The contracts of two services no one implements yet: the sanctions check of
// an IP address or of this client at the parent company's risk service, and
// the public-IP lookup. Only a stand-in of the lookup exists.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/rest/TGRESTMessages.h"
#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services::DataPolicy {

// A holder of constants and static readers; it has no state. The SETTING__ members are names to
// look up in the settings, not the addresses or secrets themselves.
struct OFACIntegrationServiceConsts {
  static constexpr const char* SDK_VERSION = "0.1.4";
  static constexpr const char* SERVICE_MODULE_NAME = "OFAC-API";
  // Ten minutes.
  static constexpr double DEFAULT_REFRESH_CLIENT_OFAC_STATUS_INTERVAL_SECONDS = 600.0;
  struct API {
    // The risk service's base address (https, path "/risk") and its shared secret are settings.
    static constexpr const char* SETTING__PRODUCTION_URL = "OFACIntegrationService.Url";
    static constexpr const char* SETTING__SHARED_SECRET_KEY = "OFACIntegrationService.SharedSecretKey";
    static constexpr const char* ENDPOINT__RISK_SERVICE = "/riskservice/riskservice";
    static constexpr float HTTP_TIMEOUT = 5.0f;
    static constexpr const char* CLIENT_KEY = "tarvell";
    // Looked up anew on each call, with an empty string as the default passed to the settings.
    static std::string PRODUCTION_URL();
    static std::string SHARED_SECRET_KEY();
  };
  struct ERROR_REASONS {
    static constexpr const char* MALFORMED_RESPONSE = "MALFORMED_RESPONSE";
  };
  // The values that CheckIPResponse::ClientOFACStatus returns.
  struct CLIENT_OFAC_STATE {
    static constexpr const char* ENABLED = "enabled";
    static constexpr const char* BLOCKED = "blocked";
    static constexpr const char* ERROR = "error";
  };
  // Compared with the reply's Action text. "unknown" has no branch of its own in ClientOFACStatus,
  // so it ends as "error" like any other unlisted action.
  struct CORVAXA_OFAC_ACTIONS {
    static constexpr const char* SCREEN = "screen";
    static constexpr const char* REJECT = "reject";
    static constexpr const char* UNKNOWN = "unknown";
  };
};

// Modelled on the reply base, as the risk service's records are.
class CheckIPRequest : public Core::TGRESTBaseResponse {
 public:
  // Leaves IP empty, for an object that ReadJson fills afterwards.
  CheckIPRequest() = default;
  explicit CheckIPRequest(std::string i_ip) : IP(std::move(i_ip)) {}
  std::optional<std::string> CreateValidationString(const std::string&) const override { return std::string(); }
  void ReadJson(const Core::TGRESTJsonReader& reader) override;
  std::string IP;
};

class CheckIPResponse : public Core::TGRESTBaseResponse {
 public:
  // Stricter than ClientOFACStatus, which does not call this and reads an empty action as
  // "enabled". Code that must tell a missing action from "screen" has to ask Validate first.
  bool Validate() const override { return TGRESTBaseResponse::Validate() && !Action.empty(); }
  std::optional<std::string> CreateValidationString(const std::string&) const override { return std::string(); }
  void ReadJson(const Core::TGRESTJsonReader& reader) override;
  // "enabled" for no action or "screen", "blocked" for "reject", else "error".
  std::string ClientOFACStatus() const;
  // Stays false when the reply carries no status or a null one.
  bool ResponseStatus = false;
  std::string Action, Reason, Detail;
};

// The virtual base lets one class implement several service interfaces, each derived this way, and
// still have a single IService part.
class IOFACIntegrationService : public virtual IService {
 public:
  virtual void CheckIP(const std::string& i_ipToCheck, std::function<void(const std::string&)> i_successCallback,
                       std::function<void()> i_errorCallback) = 0;
  virtual void CheckStatusForClient(std::function<void(const std::string&)> i_successCallback,
                                    std::function<void()> i_errorCallback) = 0;
};

// Request and reply are shared pointers, so an implementation can keep the request alive until its
// future completes. The virtual destructor allows deletion through this interface.
class IOFACAdapter {
 public:
  virtual ~IOFACAdapter() = default;
  virtual std::future<std::shared_ptr<CheckIPResponse>> CheckIP(std::shared_ptr<CheckIPRequest> i_request) = 0;
};

// Keeps its own setting names, so this service's address and secret are configured apart from
// those of the risk service.
struct InstrumentsSDKServiceConsts {
  static constexpr const char* SDK_VERSION = "0.1.1";
  static constexpr const char* SERVICE_MODULE_NAME = "INSTRUMENTS-API";
  struct API {
    static constexpr const char* SETTING__PRODUCTION_URL = "InstrumentsSDKService.Url";
    static constexpr const char* SETTING__SHARED_SECRET = "InstrumentsSDKService.SharedSecret";
    static constexpr const char* ENDPOINT__GET_PUBLIC_IP = "/ip";
    static constexpr float HTTP_TIMEOUT = 5.0f;
    static std::string PRODUCTION_URL();
    static std::string SHARED_SECRET();
  };
};

// Adds no field to the base request; the lookup needs no input of its own.
class GetPublicIPRESTRequest : public Core::TGRESTBaseRequest {};

class GetPublicIPRESTResponse : public Core::TGRESTBaseResponse {
 public:
  // The time stamp's digits, "-", the address, "-", the secret.
  std::optional<std::string> CreateValidationString(const std::string& sharedS) const override;
  void ReadJson(const Core::TGRESTJsonReader& reader) override;
  std::string IPAddress;
};

class IInstrumentsSDKService : public virtual IService {
 public:
  virtual void GetPublicIP(std::function<void(const std::string&)> i_successCallback,
                           std::function<void()> i_errorCallback) = 0;
};

class IInstrumentsSDKServiceAPIAdapter {
 public:
  virtual ~IInstrumentsSDKServiceAPIAdapter() = default;
  virtual std::future<std::shared_ptr<GetPublicIPRESTResponse>> GetPublicIP() = 0;
};

// Answers "0.0.0.0" at once.
class MockInstrumentsSDKServiceAPIAdapter : public IInstrumentsSDKServiceAPIAdapter {
 public:
  // The future is ready on return, so get() does not wait. Apart from the address, the reply keeps
  // its default field values.
  std::future<std::shared_ptr<GetPublicIPRESTResponse>> GetPublicIP() override;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
