/*
 * Talks to the reward service over HTTP and keeps the last balance and the list of offers it
 * reported. Each request starts from the same identifying fields, goes out through Post and comes
 * back to a handler that parses the reply into a local value before storing it, so an unreadable
 * reply leaves the earlier data in place. An accepted reward callback triggers a new user info
 * request, and that reply updates the balance and calls the hook. Without a configured service
 * address no request is sent.
 */
#include "game/ads/RewardBalanceClient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "framework/core/utils/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/Settings.h"

namespace TarvellGames::Sowmere {

namespace {
using Json = nlohmann::ordered_json;

// The fields shared by each request body. The time is taken anew per call and sent as text, not as
// a number.
Json Common() {
  Json j;
  j["user_id"] = Platform::Device::uniqueIdentifier();
  j["app_id"] = RewardBalanceClient::APP_ID;
  j["ms"] = std::to_string(Platform::Clock::UtcNowMilliseconds());
  return j;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty search text is found at each position, so the loop would keep inserting and not end.
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A key of a reply object, or null.
const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  if (auto it = object.find(key); it != object.end()) return &*it;
  return nullptr;
}

// A number, or a text that is a number as a whole ("2abc" is not).
double ReadNumber(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return static_cast<double>(v.get<int64_t>());
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    double value = 0;
    // Accepts "2.5" but not " 2" or "+2", as from_chars skips no blanks and takes no plus sign. It
    // does accept "inf" and "nan", which the callers must rule out.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
  }
  throw std::invalid_argument("not a number");
}
float ReadAmount(const Json& v) {
  const double value = ReadNumber(v);
  // The finite check comes first for texts such as "nan", for which both comparisons would be
  // false and let the value through.
  if (!std::isfinite(value) || value < 0 || value > RewardBalanceClient::MAX_AMOUNT)
    throw std::invalid_argument("an amount out of range");
  return static_cast<float>(value);
}
int ReadInt(const Json& v) {
  const double value = ReadNumber(v);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. A value
  // of 3.0 passes and gives 3, while 3.5 is refused by the floor test.
  if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) ||
      value != std::floor(value))
    throw std::invalid_argument("not a whole number in range");
  return static_cast<int>(value);
}
// Null becomes an empty text, and other values keep their JSON form: the number 12 gives "12".
std::string ReadText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); }

// Requires data.rewards.amount and throws without it; the user id is optional and ignored unless
// it is a text. A returned value therefore has its data part set, which OnUserInfo relies on.
UserInfo ParseUserInfo(const std::string& text) {
  const Json j = Json::parse(text);
  const Json* data = Member(j, "data");
  const Json* rewards = data ? Member(*data, "rewards") : nullptr;
  const Json* amount = rewards ? Member(*rewards, "amount") : nullptr;
  if (!amount) throw std::invalid_argument("the reply has no data.rewards.amount");
  UserInfo info;
  info.data.emplace();
  info.data->rewards.amount = ReadAmount(*amount);
  if (const Json* id = Member(*data, "user_id"); id && id->is_string()) info.data->user_id = id->get<std::string>();
  return info;
}

// Missing or null fields keep their defaults, but one field with an unusable value throws and
// rejects the whole reply, not just its entry. A missing or null list leaves data unset, while an
// empty list sets it to an empty one; FirstOffer treats both alike.
AdsInfoData ParseAdsInfo(const std::string& text) {
  const Json j = Json::parse(text);
  if (!j.is_object()) throw std::invalid_argument("the reply is not an object");
  AdsInfoData info;
  if (const Json* code = Member(j, "header_status_code"); code && !code->is_null()) info.header_status_code = ReadInt(*code);
  if (const Json* data = Member(j, "data"); data && !data->is_null()) {
    if (!data->is_array()) throw std::invalid_argument("data is not a list");
    info.data.emplace();
    for (const Json& e : *data) {
      AdsDataInfo entry;
      if (const Json* v = Member(e, "id"); v && !v->is_null()) entry.id = ReadInt(*v);
      if (const Json* v = Member(e, "type")) entry.type = ReadText(*v);
      if (const Json* v = Member(e, "next_count"); v && !v->is_null()) entry.next_count = ReadInt(*v);
      if (const Json* v = Member(e, "reward"); v && !v->is_null()) entry.reward = ReadAmount(*v);
      if (const Json* v = Member(e, "placement_key")) entry.placement_key = ReadText(*v);
      info.data->push_back(std::move(entry));
    }
  }
  return info;
}

bool Failed(const Platform::HttpOperation& op) { return op.result() != Platform::HttpResult::Success; }
}  // namespace

// The shared pointer marks this client as alive. Requests hold it weakly, so a reply can tell
// whether the client still exists before touching it.
RewardBalanceClient::RewardBalanceClient(std::function<void(float)> balanceHook)
    : onBalance(std::move(balanceHook)), alive_(std::make_shared<RewardBalanceClient*>(this)) {}

RewardBalanceClient::~RewardBalanceClient() {
  // Must precede the aborts: a completion run by Abort then finds no client and returns, instead
  // of erasing from the list this loop is walking.
  alive_.reset();
  for (auto& op : running_)
    if (op && !op->isDone()) op->Abort();
}

std::optional<std::string> RewardBalanceClient::BaseUrl() {
  auto url = Platform::Settings::GetString("RewardBalance.Url");
  if (!url || url->empty()) return std::nullopt;
  // Trailing slashes are cut because the appended path brings its own: "a/b//" becomes "a/b".
  std::string base = *url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string RewardBalanceClient::Base64Encode(const std::string& plainText) {
  return Framework::Core::Base64::Encode(plainText);
}

// Hides the device id in log texts, both plain and in the Base64 form that the withdraw address
// carries.
std::string RewardBalanceClient::Masked(const std::string& text) {
  std::string out = text;
  const std::string id = Platform::Device::uniqueIdentifier();
  ReplaceAll(out, Base64Encode(id), "***");
  ReplaceAll(out, id, "***");
  return out;
}

std::optional<std::string> RewardBalanceClient::WithdrawUrl() {
  auto base = BaseUrl();
  if (!base) return std::nullopt;
  // "+" and "/" of the Base64 text would be read as a blank and a path step.
  std::string key = Base64Encode(Platform::Device::uniqueIdentifier());
  // For example "a+b/c" becomes "a%2Bb%2Fc". The second pass cannot disturb the first, since "%2B"
  // has no slash.
  ReplaceAll(key, "+", "%2B");
  ReplaceAll(key, "/", "%2F");
  return *base + "/index.php?user-info=" + key;
}

// The pointer leads into adsData and becomes invalid when the next readable offers reply replaces
// it, so use it at once and do not keep it.
const AdsDataInfo* RewardBalanceClient::FirstOffer() const {
  if (!adsData.data || adsData.data->empty()) return nullptr;
  return &adsData.data->front();
}

// Sends one request and runs the handler when it completes, whether it succeeded or failed; the
// handler has to check which. If no address is set, or the client is gone by then, the handler is
// not run.
void RewardBalanceClient::Post(const std::string& path, const std::string& json, Done done) {
  auto base = BaseUrl();
  if (!base) return;
  Platform::HttpRequest request(Platform::HttpMethod::Post, *base + path,
                                {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                                Platform::EscapeFormData(json),
                                static_cast<float>(Platform::Settings::GetNumber("RewardBalance.TimeoutSeconds", 20)));
  std::weak_ptr<RewardBalanceClient*> alive = alive_;
  auto op = Platform::Http::Send(std::move(request), [alive, done = std::move(done)](const Platform::HttpOperation& o) {
    auto self = alive.lock();
    if (!self) return;
    auto& list = (*self)->running_;
    // Leaves the running list before the handler is called, because the handler may post again and
    // add to the same list.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; }), list.end());
    done(o);
  });
  running_.push_back(std::move(op));
}

void RewardBalanceClient::SendUserInfo() {
  const std::string json = Common().dump();
  if (!Configured()) return;
  Platform::Console::LogError(Masked(json));
  Post(USER_PATH, json, [this](const Platform::HttpOperation& op) { OnUserInfo(op); });
}

// A failed or unreadable reply returns early, so the old balance stays and the hook is not called.
void RewardBalanceClient::OnUserInfo(const Platform::HttpOperation& op) {
  if (Failed(op)) {
    Platform::Console::Log(op.error());
    return;
  }
  Platform::Console::Log("Form upload complete!");
  Platform::Console::LogError("TILLORY_USER_INFO: " + Masked(op.body()));
  try {
    userInfo = ParseUserInfo(op.body());
  } catch (const std::exception& e) {
    Platform::Console::LogError(std::string("TILLORY_USER_INFO: the reply cannot be read: ") + e.what());
    return;
  }
  currentBalance = userInfo.data->rewards.amount;
  if (onBalance) onBalance(currentBalance);
}

void RewardBalanceClient::SendAdsInfo() {
  if (!Configured()) return;
  Post(REWARDS_PATH, Common().dump(), [this](const Platform::HttpOperation& op) {
    if (Failed(op)) {
      Platform::Console::LogError(op.error());
      return;
    }
    Platform::Console::LogError("Form upload complete!");
    Platform::Console::LogError("TILLORY_SEND_ADS_INFO: " + Masked(op.body()));
    try {
      adsData = ParseAdsInfo(op.body());
    } catch (const std::exception& e) {
      Platform::Console::LogError(std::string("TILLORY_SEND_ADS_INFO: the reply cannot be read: ") + e.what());
    }
  });
}

// Reports a reward to the service. The amount is not added to the balance here; after a successful
// reply the balance is fetched again, so the displayed figure is the service's own.
void RewardBalanceClient::SendCallback(const std::string& placementKey, double amount) {
  if (!Configured()) return;
  Json j = Common();
  j["placement_key"] = placementKey;
  j["reward"] = amount;
  Post(CALLBACK_PATH, j.dump(), [this](const Platform::HttpOperation& op) {
    if (Failed(op)) {
      Platform::Console::LogError(op.error());
      return;
    }
    Platform::Console::LogError("Form upload complete!");
    Platform::Console::LogError("TILLORY_CALL_BACK: " + Masked(op.body()));
    SendUserInfo();
  });
}

// Only logs the outcome. The stored balance keeps its value until another user info reply arrives.
void RewardBalanceClient::SendPaymentRequest(double amount, const std::string& method, const std::string& account) {
  if (!Configured()) return;
  Json j = Common();
  j["amount"] = amount;
  j["method"] = method;
  j["account"] = account;
  Post(PAYMENT_PATH, j.dump(), [](const Platform::HttpOperation& op) {
    if (Failed(op)) {
      Platform::Console::LogError(op.error());
      return;
    }
    Platform::Console::LogError("Form upload complete!");
    Platform::Console::LogError(Masked(op.body()));
  });
}

}  // namespace TarvellGames::Sowmere
