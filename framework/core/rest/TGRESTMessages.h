#pragma once
// The bases of the messages exchanged with the maker's REST back ends. A
// request is written as one JSON object under the camelCase member names
// ("requestTimestamp", "header", "appId", ...), a field without value as null;
// a reply is read regardless of member case and carries the server's signature
// in "header", checked against CreateValidationString (see TGRESTAdapterHelper).
//
//   class AcceptToSRESTRequest : public TGRESTBaseRequest {
//    public:
//     std::optional<std::string> Language;
//     void WriteJson(nlohmann::ordered_json& out) const override {
//       TGRESTBaseRequest::WriteJson(out);
//       out["language"] = JsonText(Language);
//     }
//   };
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/core/rest/IValidatable.h"
#include "framework/core/rest/TGRESTJson.h"

namespace TarvellGames::Framework::Core {

class TGRESTBaseRequest : public IValidatable {
 public:
  ~TGRESTBaseRequest() override = default;

  // True when AppID, AppVersion, UserID, Platform and SDKVersion all have text.
  bool Validate() const override;

  // Writes this request's members into the object; derived requests add theirs.
  virtual void WriteJson(nlohmann::ordered_json& out) const;
  std::string ToJson() const;

  int64_t RequestTimestamp = 0;            // Unix seconds (UTC) at construction
  std::optional<std::string> Header;       // the signature, set by the sending adapter
  std::optional<std::string> AppID;
  std::optional<std::string> AppVersion;
  std::optional<std::string> UserID;
  std::optional<std::string> Platform;
  std::optional<std::string> Segments;
  std::optional<std::string> SDKVersion;

 protected:
  TGRESTBaseRequest();
  TGRESTBaseRequest(std::string appID, std::string appVersion, std::string userID, std::string platform,
                    std::string segments);
};

class TGRESTBaseResponse : public IValidatable {
 public:
  ~TGRESTBaseResponse() override = default;

  // True when Status has text.
  bool Validate() const override;
  // The text the server signed: by convention the reply's fields joined by
  // "-", then "-" and the shared secret. No value means nothing to check.
  virtual std::optional<std::string> CreateValidationString(const std::string& sharedS) const = 0;

  // Fills the fields from a reply object (names regardless of case). Throws
  // TGRESTReadError for a member of the wrong kind.
  virtual void ReadJson(const TGRESTJsonReader& reader);

  int64_t ResponseTimestamp = 0;  // Unix seconds, set by the server
  std::string Header;             // the server's signature
  std::string Status;             // "ok" or "error"

 protected:
  TGRESTBaseResponse() = default;
  TGRESTBaseResponse(std::string header, std::string status) : Header(std::move(header)), Status(std::move(status)) {}
};

class TGRESTErrorResponse : public TGRESTBaseResponse {
 public:
  TGRESTErrorResponse() = default;
  TGRESTErrorResponse(std::string header, std::string status, int32_t errorCode, std::string errorMessage,
                      std::optional<std::string> additionalPayload)
      : TGRESTBaseResponse(std::move(header), std::move(status)),
        ErrorCode(errorCode),
        ErrorMessage(std::move(errorMessage)),
        AdditionalPayload(std::move(additionalPayload)) {}

  // Status and ErrorMessage have text and ErrorCode is 0 or more.
  bool Validate() const override;
  // None: an error reply never passes the signature check.
  std::optional<std::string> CreateValidationString(const std::string&) const override { return std::nullopt; }
  void ReadJson(const TGRESTJsonReader& reader) override;

  int32_t ErrorCode = 0;
  std::string ErrorMessage;
  std::optional<std::string> AdditionalPayload;
};

}  // namespace TarvellGames::Framework::Core
