/*
 * Checks and writes the requests, and reads and checks the replies, by chaining through the base
 * classes. Each Validate requires its base's checks to pass before its own, and each WriteJson and
 * ReadJson runs its base's part first. Replies also build the text their signature is checked
 * against, for which TextForm turns JSON values into plain text. The language content keeps its
 * text and its dictionary once they have been derived.
 */
#include "framework/datapolicy/rest/GDPRRestMessages.h"

namespace TarvellGames::Framework::Services::DataPolicy {

namespace {
using Core::JsonText;
bool HasText(const std::optional<std::string>& v) { return v && !v->empty(); }

// A string comes back without quotes and anything else as one-line JSON, so the text "7" and the
// number 7 give the same result. The replace handler substitutes invalid UTF-8 inside nested
// values, where the default setting of dump would throw.
std::string TextForm(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

bool GDPRBaseRequest::Validate() const { return TGRESTBaseRequest::Validate() && HasText(Language); }
// The ordered JSON type keeps insertion order, so the base fields stand before those of the
// derived classes.
void GDPRBaseRequest::WriteJson(nlohmann::ordered_json& out) const {
  TGRESTBaseRequest::WriteJson(out);
  out["language"] = JsonText(Language);
}

bool ConsentRESTRequest::Validate() const { return GDPRBaseRequest::Validate() && HasText(Locale); }
void ConsentRESTRequest::WriteJson(nlohmann::ordered_json& out) const {
  GDPRBaseRequest::WriteJson(out);
  out["locale"] = JsonText(Locale);
}

bool EmailRESTRequest::Validate() const { return GDPRBaseRequest::Validate() && HasText(Email); }
void EmailRESTRequest::WriteJson(nlohmann::ordered_json& out) const {
  GDPRBaseRequest::WriteJson(out);
  out["email"] = JsonText(Email);
}

bool VerifyEmailForShowPersonalDataRESTRequest::Validate() const {
  // Through the chain this needs the base checks, a language, an email and the code.
  return EmailRESTRequest::Validate() && HasText(EmailVerificationCode);
}
void VerifyEmailForShowPersonalDataRESTRequest::WriteJson(nlohmann::ordered_json& out) const {
  EmailRESTRequest::WriteJson(out);
  out["emailVerificationCode"] = JsonText(EmailVerificationCode);
}

bool GetTextRESTRequest::Validate() const { return GDPRBaseRequest::Validate() && HasText(TextKey); }
void GetTextRESTRequest::WriteJson(nlohmann::ordered_json& out) const {
  GDPRBaseRequest::WriteJson(out);
  out["textKey"] = JsonText(TextKey);
  // Validate does not ask for the hash; the adapter sets it before the body is written.
  out["hash"] = JsonText(Hash);
}

void GetLanguageContentRESTRequest::WriteJson(nlohmann::ordered_json& out) const {
  GDPRBaseRequest::WriteJson(out);
  out["hash"] = JsonText(Hash);
}

bool UserDataRESTResponse::Validate() const {
  if (!TGRESTBaseResponse::Validate() || !userdata || userdata->empty()) return false;
  // Only the presence of the keys is checked. A key with a null value passes here and counts as
  // empty text in CreateValidationString.
  for (const char* key : {"appId", "appVersion", "language", "platform", "sdkVersion", "userId"})
    if (!userdata->contains(key)) return false;
  return true;
}

std::optional<std::string> UserDataRESTResponse::CreateValidationString(const std::string& sharedS) const {
  // Without user data there is nothing to build from, which nullopt tells apart from a string with
  // empty fields.
  if (!userdata || userdata->empty()) return std::nullopt;
  auto field = [this](const char* key) {
    auto it = userdata->find(key);
    return it == userdata->end() || it->is_null() ? std::string() : TextForm(*it);
  };
  // With appId 5, appVersion "1.0", language "en", a null platform, time stamp 9, sdkVersion "2",
  // userId "u" and secret "s" this gives "5-1.0-en--9-2-u-s". An empty field keeps its dashes, so
  // the later ones do not move up.
  return field("appId") + "-" + field("appVersion") + "-" + field("language") + "-" + field("platform") + "-" +
         std::to_string(ResponseTimestamp) + "-" + field("sdkVersion") + "-" + field("userId") + "-" + sharedS;
}

void UserDataRESTResponse::ReadJson(const Core::TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  if (const nlohmann::json* data = reader.Find("userdata"); data && !data->is_null()) {
    // Refusing other types here lets the methods above look up keys without testing the type
    // again.
    if (!data->is_object()) throw Core::TGRESTReadError("userdata is not an object");
    userdata = *data;
  }
}

// Unlike the lookup in CreateValidationString, this keeps a missing or null value distinct from an
// empty text.
std::optional<std::string> UserDataRESTResponse::UserDataText(const std::string& key) const {
  if (!userdata) return std::nullopt;
  auto it = userdata->find(key);
  if (it == userdata->end() || it->is_null()) return std::nullopt;
  return TextForm(*it);
}

bool GetTextRESTResponse::Validate() const {
  return TGRESTBaseResponse::Validate() && !Language.empty() && !TextKey.empty() && !TextValue.empty();
}
std::optional<std::string> GetTextRESTResponse::CreateValidationString(const std::string& sharedS) const {
  return Language + "-" + TextKey + "-" + TextValue + "-" + std::to_string(ResponseTimestamp) + "-" + sharedS;
}
void GetTextRESTResponse::ReadJson(const Core::TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  reader.Read("language", Language);
  reader.Read("textKey", TextKey);
  reader.Read("textValue", TextValue);
}

bool GetLanguageContentRESTResponse::Validate() const {
  // Any non-null languageText is enough. Whether it reads as a dictionary shows only in
  // LanguageTextDict.
  return TGRESTBaseResponse::Validate() && LanguageText.has_value();
}
std::optional<std::string> GetLanguageContentRESTResponse::CreateValidationString(const std::string& sharedS) const {
  return LanguageTextStr() + "-" + std::to_string(ResponseTimestamp) + "-" + sharedS;
}
void GetLanguageContentRESTResponse::ReadJson(const Core::TGRESTJsonReader& reader) {
  TGRESTBaseResponse::ReadJson(reader);
  reader.Read("language", Language);
  if (const nlohmann::json* text = reader.Find("languageText"); text && !text->is_null()) LanguageText = *text;
}
const std::string& GetLanguageContentRESTResponse::LanguageTextStr() const {
  // Built on the first call and kept, so a later change to LanguageText is not seen.
  // CreateValidationString comes through here too and can be that first call.
  if (!languageTextStr_) languageTextStr_ = LanguageText ? TextForm(*LanguageText) : std::string();
  return *languageTextStr_;
}
auto GetLanguageContentRESTResponse::LanguageTextDict() const -> const std::optional<TextDict>& {
  // The outer optional tells whether reading was tried, the inner one whether it worked. A failure
  // is remembered as well and not parsed again.
  if (!languageTextDict_) {
    std::optional<TextDict> dict;
    // The final false turns exceptions off: text that is not JSON yields a discarded value, for
    // which is_object is false.
    const auto parsed = nlohmann::ordered_json::parse(LanguageTextStr(), nullptr, false);
    if (parsed.is_object()) {
      dict.emplace();
      for (const auto& [key, value] : parsed.items()) {
        // One value that is not text drops the whole dictionary: {"a":"x","b":1} gives nothing,
        // not just "a".
        if (!value.is_string()) {
          dict.reset();
          break;
        }
        dict->insert_or_assign(key, value.get<std::string>());
      }
    }
    languageTextDict_ = std::move(dict);
  }
  return *languageTextDict_;
}

}  // namespace TarvellGames::Framework::Services::DataPolicy
