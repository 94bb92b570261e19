#pragma once
// The installation's further ids: the framework's own device id, made once and
// kept, and one slot per platform account id, each assignable once.
#include <memory>
#include <optional>
#include <string>

#include "framework/core/services/IService.h"

namespace TarvellGames::Framework::Services::IDService {

// Accepted by RegisterIDProvider and otherwise never called.
class IIDProvider {
 public:
  virtual ~IIDProvider() = default;
  virtual std::string GetIDKey() = 0;
  virtual std::string GetID() = 0;
};

class IIDService : public virtual IService {
 public:
  // The user service's id.
  virtual std::string GetKestrunUserID() = 0;
  virtual std::string GetTGDeviceID() = 0;
  // Assign: false before the service started or when the slot already holds an
  // id. An id never assigned reads as the empty text.
  virtual bool AssignGameCenterID(const std::string& id) = 0;
  virtual std::string GetGameCenterID() = 0;
  virtual bool AssignGooglePlayID(const std::string& id) = 0;
  virtual std::string GetGooglePlayID() = 0;
  virtual bool AssignFacebookID(const std::string& id) = 0;
  virtual std::string GetFacebookID() = 0;
  virtual bool AssignAmazonID(const std::string& id) = 0;
  virtual std::string GetAmazonID() = 0;
  // Never read on this platform: the empty text.
  virtual std::string GetNativeDeviceID() = 0;
  virtual std::string GetIDFA() = 0;
  virtual void RegisterIDProvider(std::shared_ptr<IIDProvider> provider) = 0;
  // Always nothing.
  virtual std::optional<std::string> GetID(const std::string& idKey) = 0;
};

}  // namespace TarvellGames::Framework::Services::IDService
