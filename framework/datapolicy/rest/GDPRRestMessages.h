#pragma once
// The requests and replies of the data-policy back end. Every request carries
// the system language's name; the user-data replies echo the request's fields
// in "userdata", which their signature covers.
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

#include "framework/core/rest/TGRESTMessages.h"
#include "platform/core/OrderedMap.h"

namespace TarvellGames::Framework::Services::DataPolicy {

using Core::TGRESTBaseRequest;
using Core::TGRESTBaseResponse;

class GDPRBaseRequest : public TGRESTBaseRequest {
 public:
  std::optional<std::string> Language;
  bool Validate() const override;
  void WriteJson(nlohmann::ordered_json& out) const override;
};

class AcceptToSRESTRequest : public GDPRBaseRequest {};

class ConsentRESTRequest : public GDPRBaseRequest {
 public:
  std::optional<std::string> Locale;
  bool Validate() const override;
  void WriteJson(nlohmann::ordered_json& out) const override;
};
class AcceptConsentRESTRequest : public ConsentRESTRequest {};
class DenyConsentRESTRequest : public ConsentRESTRequest {};

class EmailRESTRequest : public GDPRBaseRequest {
 public:
  std::optional<std::string> Email;
  bool Validate() const override;
  void WriteJson(nlohmann::ordered_json& out) const override;
};
class ShowPersonalDataRequestRESTRequest : public EmailRESTRequest {};
class DeletePersonalDataRequestRESTRequest : public EmailRESTRequest {};
class GetUserDataRESTRequest : public EmailRESTRequest {};

class VerifyEmailForShowPersonalDataRESTRequest : public EmailRESTRequest {
 public:
  std::optional<std::string> EmailVerificationCode;
  bool Validate() const override;
  void WriteJson(nlohmann::ordered_json& out) const override;
};

class GetTextRESTRequest : public GDPRBaseRequest {
 public:
  std::optional<std::string> TextKey;
  std::optional<std::string> Hash;
  bool Validate() const override;
  void WriteJson(nlohmann::ordered_json& out) const override;
};

class GetLanguageContentRESTRequest : public GDPRBaseRequest {
 public:
  std::optional<std::string> Hash;
  void WriteJson(nlohmann::ordered_json& out) const override;
};

// The shape of every user-data reply.
class UserDataRESTResponse : public TGRESTBaseResponse {
 public:
  std::optional<nlohmann::json> userdata;  // a JSON object when present

  // Status, and userdata holding appId, appVersion, language, platform,
  // sdkVersion and userId.
  bool Validate() const override;
  // The echoed fields in the request signature's order, with the reply's time
  // stamp fifth. A text value is taken as it is, any other value as compact JSON.
  std::optional<std::string> CreateValidationString(const std::string& sharedS) const override;
  void ReadJson(const Core::TGRESTJsonReader& reader) override;
  // The text form of a userdata value, or nothing when absent or null.
  std::optional<std::string> UserDataText(const std::string& key) const;
};
class AcceptToSRESTResponse : public UserDataRESTResponse {};
class AcceptConsentRESTResponse : public UserDataRESTResponse {};
class DenyConsentRESTResponse : public UserDataRESTResponse {};
class ShowPersonalDataRequestRESTResponse : public UserDataRESTResponse {};
class VerifyEmailForShowPersonalDataRESTResponse : public UserDataRESTResponse {};
class DeletePersonalDataRequestRESTResponse : public UserDataRESTResponse {};
class GetUserDataRESTResponse : public UserDataRESTResponse {};

class GetTextRESTResponse : public TGRESTBaseResponse {
 public:
  std::string Language, TextKey, TextValue;
  bool Validate() const override;
  std::optional<std::string> CreateValidationString(const std::string& sharedS) const override;
  void ReadJson(const Core::TGRESTJsonReader& reader) override;
};

class GetLanguageContentRESTResponse : public TGRESTBaseResponse {
 public:
  std::string Language;
  std::optional<nlohmann::json> LanguageText;
  bool Validate() const override;
  std::optional<std::string> CreateValidationString(const std::string& sharedS) const override;
  void ReadJson(const Core::TGRESTJsonReader& reader) override;
  // LanguageText as text (a JSON text as it is, anything else as compact JSON).
  const std::string& LanguageTextStr() const;
  using TextDict = Platform::OrderedMap<std::string, std::string>;
  // LanguageTextStr read as a JSON object of text to text, in its order;
  // nothing when it is not one (not JSON, not an object, a value not a text).
  const std::optional<TextDict>& LanguageTextDict() const;

 private:
  mutable std::optional<std::string> languageTextStr_;
  mutable std::optional<std::optional<TextDict>> languageTextDict_;
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
