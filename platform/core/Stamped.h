/*
 * Wraps a field's value so that a write which changes it raises one process-wide counter. Every
 * assignment, arithmetic step, clear and reset ends in one comparing operator=, which bumps the
 * count when the new value differs. A reader keeps the count it last saw and compares it with
 * now(); a difference says that some field changed, but not which one. Specializations cover
 * Vector2, shared pointers and strings, because each needs its own way of comparing and reading.
 * Construction, copy construction included, sets the value without a bump.
 */
#pragma once
// A public field whose changes are counted. It reads as its value; assigning a
// different value bumps FieldChanges::count, so that what depends on such
// fields (a layout pass reads the sizes, texts and sprites of its tree) looks
// at them again only after one of them changed, instead of every frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Math.h"

namespace Platform {

struct FieldChanges {
  // The number of changes of stamped fields so far. A field may be written off
  // the frame's thread: the count is atomic, and relaxed (it orders nothing, a
  // reader only compares it with what it saw).
  static inline std::atomic<uint64_t> count{0};
  static uint64_t now() { return count.load(std::memory_order_relaxed); }
  static void Bump() { count.fetch_add(1, std::memory_order_relaxed); }
};

template <class T>
class Stamped {
 public:
  Stamped() = default;
  Stamped(const T& v) : value_(v) {}  // NOLINT: reads and writes as a T
  Stamped(const Stamped&) = default;
  // Written out because a defaulted copy assignment would store the value without comparing or
  // counting. Passing on o.value_ picks the overload for T below.
  Stamped& operator=(const Stamped& o) { return *this = o.value_; }
  Stamped& operator=(const T& v) {
    // Needs just == from T. For floats, NaN is unequal to itself, so each NaN assigned bumps,
    // while -0.0 assigned over 0.0 counts as equal and is not stored.
    if (!(v == value_)) {
      value_ = v;
      FieldChanges::Bump();
    }
    return *this;
  }
  // Reads go out by const reference, so a value cannot be altered past the count. The reference
  // follows the field and shows later assignments.
  operator const T&() const { return value_; }  // NOLINT
  const T& get() const { return value_; }

  // The sum is cast back to T before it is compared: an int field of 3 plus 0.4 gives 3.4, then 3,
  // so nothing is bumped.
  template <class U>
  Stamped& operator+=(const U& d) { return *this = static_cast<T>(value_ + d); }
  template <class U>
  Stamped& operator-=(const U& d) { return *this = static_cast<T>(value_ - d); }
  template <class U>
  Stamped& operator*=(const U& d) { return *this = static_cast<T>(value_ * d); }
  template <class U>
  Stamped& operator/=(const U& d) { return *this = static_cast<T>(value_ / d); }
  Stamped& operator++() { return *this = static_cast<T>(value_ + 1); }
  Stamped& operator--() { return *this = static_cast<T>(value_ - 1); }

  friend bool operator==(const Stamped& a, const T& b) { return a.value_ == b; }
  friend bool operator==(const Stamped& a, const Stamped& b) { return a.value_ == b.value_; }
  friend std::ostream& operator<<(std::ostream& os, const Stamped& s) { return os << s.value_; }

 private:
  T value_{};
};

// A point or size field: each coordinate is stamped.
template <>
class Stamped<Vector2> {
 public:
  Stamped<float> x, y;
  Stamped() = default;
  Stamped(const Vector2& v) : x(v.x), y(v.y) {}  // NOLINT
  Stamped(const Stamped&) = default;
  Stamped& operator=(const Stamped& o) { return *this = o.get(); }
  // Each coordinate counts for itself: (3, 4) over (3, 5) bumps once, over (1, 2) twice. Readers
  // should test the count for a difference, not for a step of one.
  Stamped& operator=(const Vector2& v) {
    x = v.x;
    y = v.y;
    return *this;
  }
  // Returns a copy, since no whole Vector2 is stored; changing the result does not reach the
  // field.
  operator Vector2() const { return get(); }  // NOLINT
  Vector2 get() const { return {x.get(), y.get()}; }

  friend bool operator==(const Stamped& a, const Vector2& b) { return a.get() == b; }
  friend bool operator==(const Stamped& a, const Stamped& b) { return a.get() == b.get(); }
};

// A shared pointer field: it reads as the pointer.
template <class P>
class Stamped<std::shared_ptr<P>> {
 public:
  using Pointer = std::shared_ptr<P>;
  Stamped() = default;
  Stamped(Pointer v) : value_(std::move(v)) {}  // NOLINT
  Stamped(std::nullptr_t) {}                    // NOLINT
  Stamped(const Stamped&) = default;
  Stamped& operator=(const Stamped& o) { return *this = o.value_; }
  Stamped& operator=(Pointer v) {
    // Compared before the move, which empties v. Addresses are compared, not contents, so a new
    // object with equal contents still bumps. The store also runs for equal addresses, because two
    // shared pointers may hold one address with different owners.
    if (v != value_) FieldChanges::Bump();
    value_ = std::move(v);
    return *this;
  }
  // Without this overload, assigning nullptr would be ambiguous between Pointer and Stamped. Null
  // over null bumps nothing.
  Stamped& operator=(std::nullptr_t) { return *this = Pointer(); }
  operator const Pointer&() const { return value_; }  // NOLINT
  // Lets a field of a derived type be passed as a shared pointer to its base; C++ does not chain
  // two user-defined conversions. P itself is excluded because the conversion above serves it.
  template <class Q, class = std::enable_if_t<std::is_convertible_v<P*, Q*> && !std::is_same_v<P, Q>>>
  operator std::shared_ptr<Q>() const {  // NOLINT
    return value_;
  }
  const Pointer& ptr() const { return value_; }
  P* get() const { return value_.get(); }
  // Null is not checked here. Writes to the object behind the pointer do not count as a change of
  // this field.
  P* operator->() const { return value_.get(); }
  P& operator*() const { return *value_; }
  explicit operator bool() const { return static_cast<bool>(value_); }
  void reset() { *this = Pointer(); }

  friend bool operator==(const Stamped& a, const Pointer& b) { return a.value_ == b; }
  friend bool operator==(const Stamped& a, std::nullptr_t) { return !a.value_; }
  friend bool operator==(const Stamped& a, const P* b) { return a.value_.get() == b; }
  friend bool operator==(const Stamped& a, const Stamped& b) { return a.value_ == b.value_; }

 private:
  Pointer value_;
};

// A text field: it reads as a std::string.
template <>
class Stamped<std::string> {
 public:
  using size_type = std::string::size_type;
  static constexpr size_type npos = std::string::npos;
  Stamped() = default;
  Stamped(std::string v) : value_(std::move(v)) {}  // NOLINT
  Stamped(const char* v) : value_(v) {}             // NOLINT
  Stamped(const Stamped&) = default;
  Stamped& operator=(const Stamped& o) { return *this = o.value_; }
  Stamped& operator=(std::string v) {
    // Equal text leaves the stored string alone, so pointers from c_str() stay valid; a different
    // text ends them.
    if (v != value_) {
      value_ = std::move(v);
      FieldChanges::Bump();
    }
    return *this;
  }
  Stamped& operator=(const char* v) { return *this = std::string(v); }
  // Builds the whole new text so that operator= can compare it with the old one; appending an
  // empty text bumps nothing. Each append copies the string, and adding "abc" by single characters
  // bumps three times.
  Stamped& operator+=(std::string_view v) { return *this = value_ + std::string(v); }
  Stamped& operator+=(char c) { return *this = value_ + c; }
  void clear() { *this = std::string(); }

  operator const std::string&() const { return value_; }  // NOLINT
  const std::string& get() const { return value_; }
  const std::string& str() const { return value_; }

  bool empty() const { return value_.empty(); }
  size_type size() const { return value_.size(); }
  size_type length() const { return value_.length(); }
  const char* c_str() const { return value_.c_str(); }
  const char* data() const { return value_.data(); }
  // Returns the character by value, so the text cannot be changed through an index without being
  // counted.
  char operator[](size_type i) const { return value_[i]; }
  char front() const { return value_.front(); }
  char back() const { return value_.back(); }
  auto begin() const { return value_.begin(); }
  auto end() const { return value_.end(); }
  size_type find(std::string_view s, size_type pos = 0) const { return value_.find(s, pos); }
  size_type find(char c, size_type pos = 0) const { return value_.find(c, pos); }
  size_type rfind(std::string_view s, size_type pos = npos) const { return value_.rfind(s, pos); }
  size_type rfind(char c, size_type pos = npos) const { return value_.rfind(c, pos); }
  // A pos beyond the size throws std::out_of_range, while n is cut to what is left: "hello" with
  // (3, 10) gives "lo".
  std::string substr(size_type pos = 0, size_type n = npos) const { return value_.substr(pos, n); }
  int compare(std::string_view s) const { return value_.compare(s); }
  bool starts_with(std::string_view s) const { return value_.starts_with(s); }
  bool ends_with(std::string_view s) const { return value_.ends_with(s); }

  friend bool operator==(const Stamped& a, const std::string& b) { return a.value_ == b; }
  // An exact match for literals, which could otherwise convert equally well to several of the
  // other operand types.
  friend bool operator==(const Stamped& a, const char* b) { return a.value_ == b; }
  friend bool operator==(const Stamped& a, std::string_view b) { return a.value_ == b; }
  friend bool operator==(const Stamped& a, const Stamped& b) { return a.value_ == b.value_; }
  friend bool operator<(const Stamped& a, const Stamped& b) { return a.value_ < b.value_; }
  // Joining yields a plain std::string, so the count stays put until the result is assigned to a
  // field.
  friend std::string operator+(const Stamped& a, std::string_view b) { return a.value_ + std::string(b); }
  friend std::string operator+(std::string_view a, const Stamped& b) { return std::string(a) + b.value_; }
  friend std::string operator+(const Stamped& a, char b) { return a.value_ + b; }
  friend std::string operator+(char a, const Stamped& b) { return a + b.value_; }
  friend std::ostream& operator<<(std::ostream& os, const Stamped& s) { return os << s.value_; }

 private:
  std::string value_;
};

}  // namespace Platform
