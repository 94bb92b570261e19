#pragma once
// Reading and writing the records as JSON.
//
// A record lists its fields once, in declaration order:
//   SOWMERE_RECORD(FIELD(id) FIELD(level) REQUIRED_FIELD(conditions))
// FIELD is a field whose key may be absent (it keeps its default);
// REQUIRED_FIELD one that must be present. Reading ignores keys the record does not list; writing
// emits the fields in the listed order (ordered_json). Values that do not fit
// the field's type fail with RecordError naming the key path
// ("tomato.yield[2]").
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/simulation/values/IntVector2.h"
#include "game/simulation/records/Array2D.h"
#include "platform/core/DateTime.h"
#include "platform/core/Math.h"
#include "platform/core/OrderedMap.h"
#include "platform/ui/RectTransform.h"

namespace TarvellGames::Sowmere {

using Json = nlohmann::ordered_json;

class RecordError : public std::runtime_error {
 public:
  RecordError(const std::string& path, const std::string& problem)
      : std::runtime_error((path.empty() ? std::string("the text") : "'" + path + "'") + ": " + problem),
        path_(path), problem_(problem) {}
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

#define SOWMERE_RECORD(...)            \
  template <class V, class S>          \
  static void Fields(V& v, S& s) {     \
    (void)v;                           \
    (void)s;                           \
    __VA_ARGS__                        \
  }
#define FIELD(name) v(#name, s.name, false);
#define REQUIRED_FIELD(name) v(#name, s.name, true);

namespace RecordJson {

template <class T>
concept Record = requires(T& t, int& v) { T::Fields(v, t); };

inline std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
inline std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
std::string Describe(const Json& j);
// The JSON text as a value whose objects keep their members in text order; in
// time linear in the text (a repeated key keeps its first place and its last value).
// RecordError (path empty) when the text is not JSON.
Json Parse(const std::string& text);
// An object of members with distinct keys, in this order, made without looking
// any key up (the member list of a JSON object copies its members when it grows).
Json ObjectOf(std::vector<std::pair<std::string, Json>>&& members);

template <class T>
void Read(const Json& j, T& out, const std::string& path);
template <class T>
Json Write(const T& value);

struct Reader {
  const Json& j;
  const std::string& path;
  template <class T>
  void operator()(const char* key, T& field, bool required) {
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) throw RecordError(Join(path, key), "is missing");
      return;
    }
    Read(*it, field, Join(path, key));
  }
};

struct Writer {
  std::vector<std::pair<std::string, Json>>& members;
  template <class T>
  void operator()(const char* key, const T& field, bool) {
    members.emplace_back(key, Write(field));
  }
};

void ReadScalar(const Json& j, bool& out, const std::string& path);
void ReadScalar(const Json& j, int32_t& out, const std::string& path);
void ReadScalar(const Json& j, int64_t& out, const std::string& path);
void ReadScalar(const Json& j, uint64_t& out, const std::string& path);
void ReadScalar(const Json& j, float& out, const std::string& path);
void ReadScalar(const Json& j, double& out, const std::string& path);
void ReadScalar(const Json& j, std::string& out, const std::string& path);
void ReadScalar(const Json& j, IntVector2& out, const std::string& path);
void ReadScalar(const Json& j, Platform::Vector2& out, const std::string& path);
void ReadScalar(const Json& j, Platform::Vector3& out, const std::string& path);
void ReadScalar(const Json& j, Platform::UI::Rect& out, const std::string& path);
void ReadScalar(const Json& j, Platform::DateTime& out, const std::string& path);
void ReadScalar(const Json& j, Platform::TimeSpan& out, const std::string& path);

Json WriteScalar(bool v);
Json WriteScalar(int32_t v);
Json WriteScalar(int64_t v);
Json WriteScalar(uint64_t v);
Json WriteScalar(float v);
Json WriteScalar(double v);
Json WriteScalar(const std::string& v);
Json WriteScalar(const IntVector2& v);
Json WriteScalar(const Platform::Vector2& v);
Json WriteScalar(const Platform::Vector3& v);
Json WriteScalar(const Platform::UI::Rect& v);
Json WriteScalar(const Platform::DateTime& v);
Json WriteScalar(const Platform::TimeSpan& v);

// The text writer: the text Write(value).dump() gives, written straight from
// the records without building the value tree.
void AppendScalar(std::string& out, bool v);
void AppendScalar(std::string& out, int32_t v);
void AppendScalar(std::string& out, int64_t v);
void AppendScalar(std::string& out, uint64_t v);
void AppendScalar(std::string& out, float v);
void AppendScalar(std::string& out, double v);
// RecordError when the text is not UTF-8 (the tree's writer refuses it too).
void AppendScalar(std::string& out, const std::string& v);
void AppendScalar(std::string& out, const IntVector2& v);
void AppendScalar(std::string& out, const Platform::Vector2& v);
void AppendScalar(std::string& out, const Platform::Vector3& v);
void AppendScalar(std::string& out, const Platform::UI::Rect& v);
void AppendScalar(std::string& out, const Platform::DateTime& v);
void AppendScalar(std::string& out, const Platform::TimeSpan& v);

template <class T>
void WriteText(const T& value, std::string& out);

// The values whose text has a bound length are put into a buffer of the
// writer's own with their key, so a field costs one append to the text.
// TextBound<T> is that bound (0: none); Put writes the text at p and returns its end.
template <class T>
inline constexpr size_t TextBound = 0;
template <>
inline constexpr size_t TextBound<bool> = 5;
template <>
inline constexpr size_t TextBound<int32_t> = 11;
template <>
inline constexpr size_t TextBound<int64_t> = 20;
template <>
inline constexpr size_t TextBound<uint64_t> = 20;
template <>
inline constexpr size_t TextBound<IntVector2> = 33;
// A float's text is at most 24 characters (the double it reads as, in exponent
// form); its writer copies digits 16 bytes at a time from up to the 18th place.
template <>
inline constexpr size_t TextBound<float> = 40;

// A pair of pointers would take the string's general replace; a length takes its plain append.
inline void AppendRange(std::string& out, const char* begin, const char* end) {
  out.append(begin, static_cast<size_t>(end - begin));
}
template <size_t N>
inline char* PutChars(char* p, const char (&text)[N]) {
  for (size_t i = 0; i + 1 < N; ++i) *p++ = text[i];
  return p;
}
inline char* Put(char* p, bool v) { return v ? PutChars(p, "true") : PutChars(p, "false"); }
template <class Int>
  requires std::is_integral_v<Int>
inline char* Put(char* p, Int v) {
  static_assert(TextBound<Int> > 0, "an integer type without a text bound");
  return std::to_chars(p, p + TextBound<Int>, v).ptr;
}
// As AppendScalar(float).
char* Put(char* p, float v);
inline char* Put(char* p, const IntVector2& v) {
  p = PutChars(p, "{\"x\":");
  p = Put(p, v.x);
  p = PutChars(p, ",\"y\":");
  p = Put(p, v.y);
  *p++ = '}';
  return p;
}

// A record's text is gathered in a buffer of the writer's own and reaches the
// text in a few appends: a record of bounded fields (a tile) in one, a short
// plain text (a crop's id) without the escaping pass.
struct TextWriter {
  explicit TextWriter(std::string& text) : out(text) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  std::string& out;
  char lead = '{';  // before the next key: the record's opening brace, then commas
  static constexpr size_t kSize = 256;
  char buf[kSize];
  char* p = buf;
  void Flush() {
    AppendRange(out, buf, p);
    p = buf;
  }
  // The field names are literals of plain identifiers: their length is known.
  // The writes go through a local pointer: a store through a char pointer
  // could change a member, which would be read again after each character.
  template <size_t N, class T>
  void operator()(const char (&key)[N], const T& field, bool) {
    constexpr size_t kNeed = N + 3 + TextBound<T>;
    static_assert(kNeed <= kSize, "a field's bounded text fits the buffer");
    if (static_cast<size_t>(buf + kSize - p) < kNeed) Flush();
    char* q = p;
    *q++ = lead;
    lead = ',';
    *q++ = '"';
    for (size_t i = 0; i + 1 < N; ++i) *q++ = key[i];
    *q++ = '"';
    *q++ = ':';
    if constexpr (TextBound<T> > 0) {
      p = Put(q, field);
    } else if constexpr (std::is_same_v<T, std::string>) {
      p = PutPlain(q, field);
      if (p == nullptr) {
        p = q;
        Flush();
        AppendScalar(out, field);
      }
    } else {
      p = q;
      Flush();
      WriteText(field, out);
    }
  }
  // A text of printable ASCII that needs no escape and fits goes in as it is
  // (its end returned); nullptr otherwise.
  char* PutPlain(char* q, const std::string& text) const {
    const size_t n = text.size();
    if (static_cast<size_t>(buf + kSize - q) < n + 2) return nullptr;
    const char* s = text.data();
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return nullptr;
    }
    *q++ = '"';
    std::memcpy(q, s, n);
    q += n;
    *q++ = '"';
    return q;
  }
  // The record's closing brace (and its opening one when it has no fields), then the rest of the buffer.
  void Close() {
    if (static_cast<size_t>(buf + kSize - p) < 2) Flush();
    char* q = p;
    if (lead == '{') *q++ = '{';
    *q++ = '}';
    p = q;
    Flush();
  }
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<Platform::OrderedMap<std::string, T>> : std::true_type {};
template <class T>
struct IsArray2D : std::false_type {};
template <class T>
struct IsArray2D<Array2D<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

template <class T>
void Read(const Json& j, T& out, const std::string& path) {
  if constexpr (IsShared<T>::value) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    auto p = std::make_shared<typename T::element_type>();
    Read(j, *p, path);
    out = std::move(p);
  } else if constexpr (IsVector<T>::value) {
    out.clear();
    if (j.is_null()) return;
    if (!j.is_array()) throw RecordError(path, "expected an array, found " + Describe(j));
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      typename T::value_type item{};
      Read(j[i], item, Index(path, i));
      out.push_back(std::move(item));
    }
  } else if constexpr (IsMap<T>::value) {
    out.clear();
    if (j.is_null()) return;
    if (!j.is_object()) throw RecordError(path, "expected an object, found " + Describe(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      typename T::value_type::second_type item{};
      Read(it.value(), item, Join(path, it.key()));
      out.insert_or_assign(it.key(), std::move(item));
    }
  } else if constexpr (IsArray2D<T>::value) {
    out = T();
    if (j.is_null()) return;
    if (!j.is_array()) throw RecordError(path, "expected an array of arrays, found " + Describe(j));
    int n0 = static_cast<int>(j.size());
    int n1 = n0 ? (j[0].is_array() ? static_cast<int>(j[0].size()) : -1) : 0;
    T grid(n0, n1 < 0 ? 0 : n1);
    for (size_t i = 0; i < j.size(); ++i) {
      const Json& row = j[i];
      if (!row.is_array()) throw RecordError(Index(path, i), "expected an array, found " + Describe(row));
      if (static_cast<int>(row.size()) != n1)
        throw RecordError(Index(path, i), "has " + std::to_string(row.size()) + " entries where the first row has " +
                                              std::to_string(n1) + " (the table must be rectangular)");
      for (size_t k = 0; k < row.size(); ++k)
        Read(row[k], grid.at(static_cast<int>(i), static_cast<int>(k)), Index(Index(path, i), k));
    }
    out = std::move(grid);
  } else if constexpr (Record<T>) {
    if (!j.is_object()) throw RecordError(path, "expected an object, found " + Describe(j));
    Reader r{j, path};
    T::Fields(r, out);
  } else {
    ReadScalar(j, out, path);
  }
}

template <class T>
Json Write(const T& value) {
  if constexpr (IsShared<T>::value) {
    return value ? Write(*value) : Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Json a = Json::array();
    for (const auto& item : value) a.push_back(Write(item));
    return a;
  } else if constexpr (IsMap<T>::value) {
    std::vector<std::pair<std::string, Json>> members;
    members.reserve(value.size());
    for (const auto& [k, item] : value) members.emplace_back(k, Write(item));
    return ObjectOf(std::move(members));
  } else if constexpr (IsArray2D<T>::value) {
    Json a = Json::array();
    for (int i = 0; i < value.GetLength(0); ++i) {
      Json row = Json::array();
      for (int k = 0; k < value.GetLength(1); ++k) row.push_back(Write(value.at(i, k)));
      a.push_back(std::move(row));
    }
    return a;
  } else if constexpr (Record<T>) {
    std::vector<std::pair<std::string, Json>> members;
    Writer w{members};
    T::Fields(w, value);
    return ObjectOf(std::move(members));
  } else {
    return WriteScalar(value);
  }
}

template <class T>
void WriteText(const T& value, std::string& out) {
  if constexpr (IsShared<T>::value) {
    if (value) WriteText(*value, out);
    else out += "null";
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      WriteText(static_cast<const typename T::value_type&>(item), out);
    }
    out += ']';
  } else if constexpr (IsMap<T>::value) {
    out += '{';
    bool first = true;
    for (const auto& [k, item] : value) {
      if (!first) out += ',';
      first = false;
      AppendScalar(out, k);
      out += ':';
      WriteText(item, out);
    }
    out += '}';
  } else if constexpr (IsArray2D<T>::value) {
    out += '[';
    for (int i = 0; i < value.GetLength(0); ++i) {
      out += i == 0 ? "[" : ",[";
      for (int k = 0; k < value.GetLength(1); ++k) {
        if (k > 0) out += ',';
        WriteText(value.at(i, k), out);
      }
      out += ']';
    }
    out += ']';
  } else if constexpr (Record<T>) {
    TextWriter w{out};
    T::Fields(w, value);
    w.Close();
  } else {
    AppendScalar(out, value);
  }
}

}  // namespace RecordJson

// Parses a whole text as a record (or list, or map) of type T; RecordError
// (path empty) when the text is not JSON.
template <class T>
T FromJson(const std::string& text) {
  const Json j = RecordJson::Parse(text);
  T out{};
  RecordJson::Read(j, out, "");
  return out;
}

template <class T>
Json ToJsonValue(const T& value) {
  return RecordJson::Write(value);
}
// Compact text, members in declaration order, absent records as null.
template <class T>
std::string ToJson(const T& value) {
  std::string out;
  RecordJson::WriteText(value, out);
  return out;
}

}  // namespace TarvellGames::Sowmere
