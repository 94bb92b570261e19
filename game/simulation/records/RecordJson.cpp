#include "game/simulation/records/RecordJson.h"

#include "platform/core/JsonText.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace TarvellGames::Sowmere::RecordJson {

std::string Describe(const Json& j) {
  std::string text = j.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "the value " + text;
    case Json::value_t::string: return "the text " + text;
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "the number " + text;
  }
}

namespace {

// Builds the value in place as the parser reads it. The members of an open
// object gather in a list of their own (a hash index once it grows), which
// becomes the object's member list at its end: the member list of the JSON
// value cannot move its members when it grows, it copies them.
class OrderedBuilder {
 public:
  Json root;
  std::string error;

  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool v) { return Put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return Put(Json(v)); }
  bool string(std::string& v) { return Put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) {
    Json* placed = Place(Json::object());
    stack_.push_back(placed);
    objects_.emplace_back();
    return true;
  }
  bool start_array(std::size_t) {
    stack_.push_back(Place(Json::array()));
    return true;
  }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() {
    Members& open = objects_.back();
    auto& members = static_cast<Json::object_t::Container&>(stack_.back()->get_ref<Json::object_t&>());
    members.reserve(open.list.size());
    for (auto& [k, v] : open.list) members.emplace_back(std::move(k), std::move(v));
    objects_.pop_back();
    stack_.pop_back();
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    return false;
  }

 private:
  static constexpr size_t kIndexFrom = 16;
  struct Members {
    std::vector<std::pair<std::string, Json>> list;
    std::unique_ptr<std::unordered_map<std::string, size_t>> index;
  };

  Json* Place(Json&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      auto& items = top.get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    Members& open = objects_.back();
    if (open.index) {
      auto [it, added] = open.index->try_emplace(key_, open.list.size());
      if (!added) return &(open.list[it->second].second = std::move(v));
    } else {
      for (auto& member : open.list)
        if (member.first == key_) return &(member.second = std::move(v));
      if (open.list.size() + 1 >= kIndexFrom) {
        open.index = std::make_unique<std::unordered_map<std::string, size_t>>();
        for (size_t i = 0; i < open.list.size(); ++i) open.index->emplace(open.list[i].first, i);
        open.index->emplace(key_, open.list.size());
      }
    }
    open.list.emplace_back(std::move(key_), std::move(v));
    return &open.list.back().second;
  }
  bool Put(Json&& v) {
    Place(std::move(v));
    return true;
  }

  std::vector<Json*> stack_;  // the open arrays and objects
  std::vector<Members> objects_;  // the members of the open objects
  std::string key_;
};

bool WholeNumber(const Json& j, long double& out) {
  if (j.is_number_unsigned()) {
    out = static_cast<long double>(j.get<uint64_t>());
    return true;
  }
  if (j.is_number_integer()) {
    out = static_cast<long double>(j.get<int64_t>());
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::isfinite(d) && std::floor(d) == d) {
      out = d;
      return true;
    }
  }
  return false;
}

template <class I>
void ReadInteger(const Json& j, I& out, const std::string& path, const char* what) {
  long double v;
  if (!WholeNumber(j, v)) throw RecordError(path, std::string("expected ") + what + ", found " + Describe(j));
  if (v < static_cast<long double>(std::numeric_limits<I>::min()) ||
      v > static_cast<long double>(std::numeric_limits<I>::max()))
    throw RecordError(path, std::string("the number ") + j.dump() + " is out of range for " + what);
  if (j.is_number_unsigned())
    out = static_cast<I>(j.get<uint64_t>());
  else if (j.is_number_integer())
    out = static_cast<I>(j.get<int64_t>());
  else
    out = static_cast<I>(v);
}

const Json& Member(const Json& j, const char* key) {
  static const Json absent;
  auto it = j.find(key);
  return it == j.end() ? absent : *it;
}

void ReadFloatMember(const Json& j, const char* key, float& out, const std::string& path) {
  const Json& m = Member(j, key);
  if (!m.is_null() || j.contains(key)) ReadScalar(m, out, Join(path, key));
}

void NeedObject(const Json& j, const std::string& path) {
  if (!j.is_object()) throw RecordError(path, "expected an object, found " + Describe(j));
}
}  // namespace

Json Parse(const std::string& text) {
  OrderedBuilder builder;
  if (!Json::sax_parse(text, &builder)) throw RecordError("", "is not JSON (" + builder.error + ")");
  return std::move(builder.root);
}

Json ObjectOf(std::vector<std::pair<std::string, Json>>&& members) {
  Json object = Json::object();
  auto& list = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
  list.reserve(members.size());
  for (auto& [k, v] : members) list.emplace_back(std::move(k), std::move(v));
  return object;
}

void ReadScalar(const Json& j, bool& out, const std::string& path) {
  if (!j.is_boolean()) throw RecordError(path, "expected true or false, found " + Describe(j));
  out = j.get<bool>();
}
void ReadScalar(const Json& j, int32_t& out, const std::string& path) { ReadInteger(j, out, path, "a whole number"); }
void ReadScalar(const Json& j, int64_t& out, const std::string& path) { ReadInteger(j, out, path, "a whole number"); }
void ReadScalar(const Json& j, uint64_t& out, const std::string& path) {
  ReadInteger(j, out, path, "a whole number of 0 or more");
}
void ReadScalar(const Json& j, float& out, const std::string& path) {
  if (!j.is_number()) throw RecordError(path, "expected a number, found " + Describe(j));
  const double d = j.get<double>();
  constexpr double top = std::numeric_limits<float>::max();
  out = d > top ? std::numeric_limits<float>::max() : d < -top ? -std::numeric_limits<float>::max() : static_cast<float>(d);
}
void ReadScalar(const Json& j, double& out, const std::string& path) {
  if (!j.is_number()) throw RecordError(path, "expected a number, found " + Describe(j));
  out = j.get<double>();
}
void ReadScalar(const Json& j, std::string& out, const std::string& path) {
  if (j.is_null()) {
    out.clear();
    return;
  }
  if (!j.is_string()) throw RecordError(path, "expected a text, found " + Describe(j));
  out = j.get<std::string>();
}
void ReadScalar(const Json& j, IntVector2& out, const std::string& path) {
  NeedObject(j, path);
  out = IntVector2();
  if (j.contains("x")) ReadScalar(j["x"], out.x, Join(path, "x"));
  if (j.contains("y")) ReadScalar(j["y"], out.y, Join(path, "y"));
}
void ReadScalar(const Json& j, Platform::Vector2& out, const std::string& path) {
  NeedObject(j, path);
  out = Platform::Vector2();
  ReadFloatMember(j, "x", out.x, path);
  ReadFloatMember(j, "y", out.y, path);
}
void ReadScalar(const Json& j, Platform::Vector3& out, const std::string& path) {
  NeedObject(j, path);
  out = Platform::Vector3();
  ReadFloatMember(j, "x", out.x, path);
  ReadFloatMember(j, "y", out.y, path);
  ReadFloatMember(j, "z", out.z, path);
}
void ReadScalar(const Json& j, Platform::UI::Rect& out, const std::string& path) {
  NeedObject(j, path);
  out = Platform::UI::Rect();
  ReadFloatMember(j, "x", out.x, path);
  ReadFloatMember(j, "y", out.y, path);
  ReadFloatMember(j, "width", out.width, path);
  ReadFloatMember(j, "height", out.height, path);
}
void ReadScalar(const Json& j, Platform::DateTime& out, const std::string& path) {
  if (!j.is_string()) throw RecordError(path, "expected an ISO 8601 date-time text, found " + Describe(j));
  auto d = Platform::DateTime::TryParseIso(j.get<std::string>());
  if (!d) throw RecordError(path, "the text " + j.dump() + " is not an ISO 8601 date-time");
  out = *d;
}
void ReadScalar(const Json& j, Platform::TimeSpan& out, const std::string& path) {
  if (!j.is_string()) throw RecordError(path, "expected a time span text, found " + Describe(j));
  auto t = Platform::TimeSpan::TryParse(j.get<std::string>());
  if (!t) throw RecordError(path, "the text " + j.dump() + " is not a time span");
  out = *t;
}

Json WriteScalar(bool v) { return Json(v); }
Json WriteScalar(int32_t v) { return Json(v); }
Json WriteScalar(int64_t v) { return Json(v); }
Json WriteScalar(uint64_t v) { return Json(v); }
// JSON has no NaN or infinity (a writer would put null, which no number field
// reads): NaN is written as 0 and an infinity as the largest value of its sign.
Json WriteScalar(float v) {
  if (std::isnan(v)) return Json(0);
  if (std::isinf(v)) v = std::copysign(std::numeric_limits<float>::max(), v);
  // The shortest text that reads back as the same float, so that 0.1f is
  // written as 0.1 and not as 0.10000000149011612.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  if (std::floor(d) == d && std::fabs(d) < 9.0e15) return Json(static_cast<int64_t>(d));
  return Json(d);
}
Json WriteScalar(double v) {
  if (std::isnan(v)) return Json(0);
  if (std::isinf(v)) return Json(std::copysign(std::numeric_limits<double>::max(), v));
  return Json(v);
}
Json WriteScalar(const std::string& v) { return Json(v); }
Json WriteScalar(const IntVector2& v) {
  Json o = Json::object();
  o["x"] = v.x;
  o["y"] = v.y;
  return o;
}
Json WriteScalar(const Platform::Vector2& v) {
  Json o = Json::object();
  o["x"] = WriteScalar(v.x);
  o["y"] = WriteScalar(v.y);
  return o;
}
Json WriteScalar(const Platform::Vector3& v) {
  Json o = Json::object();
  o["x"] = WriteScalar(v.x);
  o["y"] = WriteScalar(v.y);
  o["z"] = WriteScalar(v.z);
  return o;
}
Json WriteScalar(const Platform::UI::Rect& v) {
  Json o = Json::object();
  o["x"] = WriteScalar(v.x);
  o["y"] = WriteScalar(v.y);
  o["width"] = WriteScalar(v.width);
  o["height"] = WriteScalar(v.height);
  return o;
}
Json WriteScalar(const Platform::DateTime& v) { return Json(v.ToIsoString()); }
Json WriteScalar(const Platform::TimeSpan& v) { return Json(v.ToString()); }

namespace {
template <class Int>
void AppendInteger(std::string& out, Int v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  AppendRange(out, buf, r.ptr);
}
// A finite double as the JSON writer formats it (shortest text, "1.0" for integral values).
void AppendDouble(std::string& out, double d) {
  char buf[64];
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
  AppendRange(out, buf, end);
}
}  // namespace

void AppendScalar(std::string& out, bool v) { out += v ? "true" : "false"; }
void AppendScalar(std::string& out, int32_t v) { AppendInteger(out, v); }
void AppendScalar(std::string& out, int64_t v) { AppendInteger(out, v); }
void AppendScalar(std::string& out, uint64_t v) { AppendInteger(out, v); }
namespace {
// The JSON writer's text of the double that the float's shortest text `buf`
// (neither NaN nor infinite, not a whole number of at most 15 digits) reads
// as, written at t (its end returned), when that text is a fraction whose
// double the writer gives back in the same digits; nullptr otherwise. The
// writer finds the shortest digits of a double unless they lie at the very edge of its rounding interval, so the
// float's digits stand when the double is well inside that interval around
// them; they are then laid out as the writer lays out a double (a point within
// 15 places of the first digit, or up to three zeros after "0.", else
// "d.ddde-XX").
// The first n (at most 16) of the digits at t, as one fixed copy of 16
// bytes (the text's buffer has room for it) instead of a call for a few.
char* CopyDigits(char* t, const char* digits, int n) {
  std::memcpy(t, digits, 16);
  return t + n;
}
char* PutFloatDigits(char* t, const char* buf, const char* end) {
  const bool negative = *buf == '-';
  // The digits without the point and the leading zeros: the value is
  // 0.digits times ten to the `before`.
  // Room for a fixed copy of 16 digits from any of the first 16 places.
  char digits[32];
  int k = 0, point = -1, exponent = 0;
  const char* p = buf + (negative ? 1 : 0);
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') point = k;
    else if (k < 16) digits[k++] = *p;
    else return nullptr;
  }
  if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  int before = (point < 0 ? k : point) + exponent;
  int lead = 0;
  while (lead < k - 1 && digits[lead] == '0') ++lead;
  if (lead > 0) std::memmove(digits, digits + lead, static_cast<size_t>(k - lead));
  k -= lead;
  before -= lead;
  // value = m / 10^places, read as d with one rounding (both are exact doubles).
  const int places = k - before;
  if (places <= 0 || places > 22 || k > 15) return nullptr;
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t m = 0;
  for (int i = 0; i < k; ++i) m = m * 10 + static_cast<uint64_t>(digits[i] - '0');
  const double ten = kTens[places];
  const double whole = static_cast<double>(m);
  const double d = whole / ten;
  // How far the digits lie from d (m - d * 10^places, the product split
  // exactly in two), against the narrower half of d's interval.
  const double high = d * ten;
  const double low = std::fma(d, ten, -high);
  const double off = (whole - high) - low;
  const double gap = d - std::bit_cast<double>(std::bit_cast<uint64_t>(d) - 1);
  if (!(std::fabs(off) < gap * ten * (0.5 - 1.0 / 64))) return nullptr;
  if (negative) *t++ = '-';
  if (0 < before && before <= 15) {
    t = CopyDigits(t, digits, before);
    *t++ = '.';
    t = CopyDigits(t, digits + before, k - before);
  } else if (-4 < before && before <= 0) {
    *t++ = '0';
    *t++ = '.';
    std::memcpy(t, "000", 3);
    t += -before;
    t = CopyDigits(t, digits, k);
  } else {
    *t++ = digits[0];
    if (k > 1) {
      *t++ = '.';
      t = CopyDigits(t, digits + 1, k - 1);
    }
    const int e = before - 1;  // at most 45 either way for a float
    *t++ = 'e';
    *t++ = e < 0 ? '-' : '+';
    *t++ = static_cast<char>('0' + std::abs(e) / 10);
    *t++ = static_cast<char>('0' + std::abs(e) % 10);
  }
  return t;
}
}  // namespace

// As WriteScalar(float): NaN as 0, an infinity as the largest value, the
// shortest text; a fraction in the digits the JSON writer gives the double
// that text reads as (found without reading it back where they stand).
char* Put(char* p, float v) {
  if (std::isnan(v)) {
    *p++ = '0';
    return p;
  }
  if (std::isinf(v)) v = std::copysign(std::numeric_limits<float>::max(), v);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // A whole number of at most 15 digits comes out as its digits: that text is the one below.
  const size_t n = static_cast<size_t>(r.ptr - buf);
  const size_t sign = buf[0] == '-' ? 1 : 0;
  if (n - sign <= 15 && std::all_of(buf + sign, r.ptr, [](char c) { return c >= '0' && c <= '9'; })) {
    if (v == 0) *p++ = '0';  // also -0
    else p = std::copy(buf, r.ptr, p);
    return p;
  }
  if (char* end = PutFloatDigits(p, buf, r.ptr)) return end;
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  if (std::floor(d) == d && std::fabs(d) < 9.0e15) return Put(p, static_cast<int64_t>(d));
  char text[64];
  char* end = nlohmann::detail::to_chars(text, text + sizeof text, d);
  return std::copy(text, end, p);
}
void AppendScalar(std::string& out, float v) {
  char buf[TextBound<float>];
  AppendRange(out, buf, Put(buf, v));
}
void AppendScalar(std::string& out, double v) {
  if (std::isnan(v)) {
    out += '0';
    return;
  }
  if (std::isinf(v)) v = std::copysign(std::numeric_limits<double>::max(), v);
  AppendDouble(out, v);
}
void AppendScalar(std::string& out, const std::string& v) {
  if (!Platform::AppendJsonString(out, v)) throw RecordError("", "a text is not UTF-8");
}
void AppendScalar(std::string& out, const IntVector2& v) {
  char buf[TextBound<IntVector2>];
  AppendRange(out, buf, Put(buf, v));
}
void AppendScalar(std::string& out, const Platform::Vector2& v) {
  out += "{\"x\":";
  AppendScalar(out, v.x);
  out += ",\"y\":";
  AppendScalar(out, v.y);
  out += '}';
}
void AppendScalar(std::string& out, const Platform::Vector3& v) {
  out += "{\"x\":";
  AppendScalar(out, v.x);
  out += ",\"y\":";
  AppendScalar(out, v.y);
  out += ",\"z\":";
  AppendScalar(out, v.z);
  out += '}';
}
void AppendScalar(std::string& out, const Platform::UI::Rect& v) {
  out += "{\"x\":";
  AppendScalar(out, v.x);
  out += ",\"y\":";
  AppendScalar(out, v.y);
  out += ",\"width\":";
  AppendScalar(out, v.width);
  out += ",\"height\":";
  AppendScalar(out, v.height);
  out += '}';
}
void AppendScalar(std::string& out, const Platform::DateTime& v) { AppendScalar(out, v.ToIsoString()); }
void AppendScalar(std::string& out, const Platform::TimeSpan& v) { AppendScalar(out, v.ToString()); }

}  // namespace TarvellGames::Sowmere::RecordJson
