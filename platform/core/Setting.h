#pragma once
// A public setting whose owner hears of a change: assigning a different value
// calls the owner's SettingChanged. A component that rests while its settings
// stay as they are wakes where one of them changes, instead of comparing them
// every frame.
namespace Platform {

struct SettingOwner {
  virtual void SettingChanged() = 0;

 protected:
  ~SettingOwner() = default;
};

template <class T>
class Setting {
 public:
  Setting(SettingOwner* owner, const T& value) : owner_(owner), value_(value) {}
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting& o) { return *this = o.value_; }
  Setting& operator=(const T& v) {
    if (!(v == value_)) {
      value_ = v;
      owner_->SettingChanged();
    }
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT: reads as a T
  const T& get() const { return value_; }

  friend bool operator==(const Setting& a, const T& b) { return a.value_ == b; }

 private:
  SettingOwner* owner_;
  T value_;
};

}  // namespace Platform
