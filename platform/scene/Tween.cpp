#include "platform/scene/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace Platform {

float Evaluate(Ease ease, float t) {
  constexpr float kPi = 3.14159265358979323846f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::OutBack: {
      constexpr float s = 1.70158f;
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
  }
  return t;
}

Vector3 EvaluateBezier(const BezierPath& p, float t) {
  const float u = 1.0f - t;
  const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
  return p[0] * a + p[1] * b + p[2] * c + p[3] * d;
}

namespace {

// What a tween drives. Begin reads the start value, Apply writes an eased
// progress, End writes the exact end value.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool alive() const = 0;
  virtual void Begin() {}
  virtual void Apply(float eased) = 0;
  virtual void End() = 0;
};

Vector3 ReadPosition(const GameObject& o, Space s) {
  return s == Space::World ? o.transform().position() : o.transform().localPosition();
}

void WritePosition(GameObject& o, Space s, const Vector3& v) {
  if (s == Space::World)
    o.transform().setPosition(v);
  else
    o.transform().setLocalPosition(v);
}

enum Axis : unsigned { kX = 1, kY = 2, kZ = 4, kXYZ = 7 };

class MoveDriver : public Driver {
 public:
  MoveDriver(GameObject& o, const Vector3& to, Space s, unsigned axes)
      : target_(o.ref()), to_(to), space_(s), axes_(axes) {}
  bool alive() const override { return target_.get() != nullptr; }
  void Begin() override { from_ = ReadPosition(*target_.get(), space_); }
  void Apply(float e) override { Write(Vector3::Lerp(from_, to_, e)); }
  void End() override { Write(to_); }

 private:
  void Write(const Vector3& v) {
    GameObject& o = *target_.get();
    if (axes_ == kXYZ) return WritePosition(o, space_, v);  // nothing of the old position stays
    Vector3 p = ReadPosition(o, space_);
    if (axes_ & kX) p.x = v.x;
    if (axes_ & kY) p.y = v.y;
    if (axes_ & kZ) p.z = v.z;
    WritePosition(o, space_, p);
  }
  Ref<GameObject> target_;
  Vector3 from_, to_;
  Space space_;
  unsigned axes_;
};

class PathDriver : public Driver {
 public:
  PathDriver(GameObject& o, const BezierPath& path, Space s) : target_(o.ref()), path_(path), space_(s) {}
  bool alive() const override { return target_.get() != nullptr; }
  void Apply(float e) override { WritePosition(*target_.get(), space_, EvaluateBezier(path_, e)); }
  void End() override { WritePosition(*target_.get(), space_, path_[3]); }

 private:
  Ref<GameObject> target_;
  BezierPath path_;
  Space space_;
};

class ScaleDriver : public Driver {
 public:
  ScaleDriver(GameObject& o, const Vector3& to) : target_(o.ref()), to_(to) {}
  bool alive() const override { return target_.get() != nullptr; }
  void Begin() override { from_ = target_.get()->transform().localScale(); }
  void Apply(float e) override { target_.get()->transform().setLocalScale(Vector3::Lerp(from_, to_, e)); }
  void End() override { target_.get()->transform().setLocalScale(to_); }

 private:
  Ref<GameObject> target_;
  Vector3 from_, to_;
};

class RotateDriver : public Driver {
 public:
  RotateDriver(GameObject& o, float to) : target_(o.ref()), to_(to) {}
  bool alive() const override { return target_.get() != nullptr; }
  void Begin() override { from_ = target_.get()->transform().rotation(); }
  void Apply(float e) override { Write(Mathf::LerpUnclamped(from_, to_, e)); }
  void End() override { Write(to_); }

 private:
  void Write(float world) {
    Transform& t = target_.get()->transform();
    t.setLocalRotation(t.parent() ? world - t.parent()->rotation() : world);
  }
  Ref<GameObject> target_;
  float from_ = 0.0f, to_;
};

class FadeDriver : public Driver {
 public:
  FadeDriver(Component& c, float to) : target_(c.ref<Component>()), to_(to) {}
  bool alive() const override { return target_.get() != nullptr; }
  void Begin() override { from_ = fadeable()->alpha(); }
  void Apply(float e) override { fadeable()->setAlpha(Mathf::LerpUnclamped(from_, to_, e)); }
  void End() override { fadeable()->setAlpha(to_); }

 private:
  IFadeable* fadeable() const { return dynamic_cast<IFadeable*>(target_.get()); }
  Ref<Component> target_;
  float from_ = 0.0f, to_;
};

template <class T>
class ValueDriver : public Driver {
 public:
  using Callback = std::function<void(const T&)>;
  ValueDriver(const T& from, const T& to, Callback cb) : from_(from), to_(to), cb_(std::move(cb)) {}
  bool alive() const override { return true; }
  void Apply(float e) override {
    if (cb_) cb_(Lerp(e));
  }
  void End() override {
    if (cb_) cb_(to_);
  }

 private:
  T Lerp(float e) const {
    if constexpr (std::is_same_v<T, float>)
      return Mathf::LerpUnclamped(from_, to_, e);
    else
      return Vector3::Lerp(from_, to_, e);
  }
  T from_, to_;
  Callback cb_;
};

}  // namespace

namespace detail {

struct TweenState {
  std::unique_ptr<Driver> driver;  // none for a delayed call
  Ref<GameObject> host;
  bool hosted = false;
  bool hostDriven = false;  // the host is the object the driver writes: its check covers both
  float duration = 0.0f;
  float delay = 0.0f;
  Ease ease = kDefaultEase;
  bool unscaled = false;
  double createdTime = 0.0;
  double createdUnscaledTime = 0.0;
  int64_t createdFrame = 0;
  bool started = false;
  bool done = false;  // completed, killed or abandoned: nothing more runs
  std::function<void()> onStart;
  std::function<void()> onComplete;

  bool alive() const { return (!hosted || hostDriven || host.get()) && (!driver || driver->alive()); }
};

}  // namespace detail

namespace {

using detail::TweenState;

// Runs one callback of a tween; an exception is logged and reported as false.
// (A template: wrapping each step of each tween in a std::function costs more than the step.)
template <class F>
bool Call(const F& f) {
  try {
    f();
    return true;
  } catch (const std::exception& ex) {
    Console::LogError(std::string("Exception in tween: ") + ex.what());
  } catch (...) {
    Console::LogError("Exception in tween: unknown error");
  }
  return false;
}

class TweenModule : public EngineModule {
 public:
  unsigned framePhases() const override { return PhaseBit(FramePhase::Tweens); }
  void OnFrame(FramePhase phase) override {
    if (phase != FramePhase::Tweens) return;
    const FrameTime& time = Engine::Current().time();
    // Callbacks may add or kill tweens: the ones there now take part, and none
    // leaves the list until the walk ends (the list keeps each one alive).
    const size_t count = active_.size();
    ++walking_;
    for (size_t i = 0; i < count; ++i) {
      TweenState* s = active_[i].get();
      if (!s->done && s->createdFrame < time.frameCount) Advance(*s, time);
    }
    --walking_;
    Reap();
  }

  std::shared_ptr<TweenState> Add(std::unique_ptr<Driver> driver, GameObject* host, float duration) {
    const FrameTime& time = Engine::Current().time();
    auto s = std::make_shared<TweenState>();
    s->driver = std::move(driver);
    if (host) {
      s->host = host->ref();
      s->hosted = true;
    }
    s->duration = duration > 0.0f ? duration : 0.0f;
    s->createdTime = time.time;
    s->createdUnscaledTime = time.unscaledTime;
    s->createdFrame = time.frameCount;
    active_.push_back(s);
    return s;
  }

  // Ends the tween; with `complete`, writes its end value and runs OnComplete.
  void Finish(TweenState& s, bool complete) {
    if (s.done) return;
    s.done = true;
    Reap();
    if (!complete || !s.alive()) return;
    if (s.driver && !Call([&] { s.driver->End(); })) return;
    if (s.onComplete) Call(s.onComplete);
  }

  int KillWhere(const std::function<bool(const TweenState&)>& match, bool complete) {
    std::vector<std::shared_ptr<TweenState>> hit;
    for (auto& s : active_) {
      if (s->done) continue;
      if (!s->alive())
        s->done = true;  // its target is gone: it would have ended silently anyway
      else if (match(*s))
        hit.push_back(s);
    }
    Reap();
    for (auto& s : hit) Finish(*s, complete);
    return static_cast<int>(hit.size());
  }

  bool AnyWhere(const std::function<bool(const TweenState&)>& match) const {
    return std::any_of(active_.begin(), active_.end(),
                       [&](auto& s) { return !s->done && s->alive() && match(*s); });
  }

  void Reserve(size_t n) { active_.reserve(n); }

 private:
  void Advance(TweenState& s, const FrameTime& time) {
    if (!s.alive()) {
      s.done = true;
      return;
    }
    const double elapsed =
        s.unscaled ? time.unscaledTime - s.createdUnscaledTime : time.time - s.createdTime;
    if (elapsed < s.delay) return;
    if (!s.started) {
      s.started = true;
      if (s.driver && !Call([&] { s.driver->Begin(); })) return Abandon(s);
      if (s.onStart && !Call(s.onStart)) return Abandon(s);
      if (s.done || !s.alive()) return Abandon(s);  // killed or destroyed by OnStart
    }
    const double run = elapsed - s.delay;
    if (run >= s.duration) {
      s.done = true;
      if (s.driver && !Call([&] { s.driver->End(); })) return;
      if (s.onComplete) Call(s.onComplete);
      return;
    }
    const float eased = Evaluate(s.ease, static_cast<float>(run / s.duration));
    if (s.driver && !Call([&] { s.driver->Apply(eased); })) Abandon(s);
  }

  void Abandon(TweenState& s) { s.done = true; }

  void Reap() {
    if (walking_ > 0) return;
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](auto& s) { return s->done; }),
                  active_.end());
  }

  std::vector<std::shared_ptr<TweenState>> active_;
  int walking_ = 0;
};

TweenModule& Module() { return Engine::Current().module<TweenModule>(); }

Tween Make(std::unique_ptr<Driver> driver, GameObject* host, float duration) {
  return Tween(Module().Add(std::move(driver), host, duration));
}

// A tween that moves, scales or turns its host.
Tween MakeOn(GameObject& target, std::unique_ptr<Driver> driver, float duration) {
  auto state = Module().Add(std::move(driver), &target, duration);
  state->hostDriven = true;
  return Tween(state);
}

}  // namespace

// ---- handle ----

Tween& Tween::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto s = state_.lock()) s->delay = seconds > 0.0f ? seconds : 0.0f;
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (auto s = state_.lock()) s->unscaled = ignore;
  return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
  if (auto s = state_.lock()) s->onStart = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  // Keep the state alive while its callbacks run.
  if (auto s = state_.lock()) Module().Finish(*s, complete);
}

bool Tween::IsActive() const {
  auto s = state_.lock();
  return s && !s->done && s->alive();
}

// ---- factories ----

namespace Tweens {

void Init(size_t capacity) { Module().Reserve(capacity); }

Tween Move(GameObject& target, const Vector3& to, float duration, Space space) {
  return MakeOn(target, std::make_unique<MoveDriver>(target, to, space, kXYZ), duration);
}

Tween MoveX(GameObject& target, float x, float duration, Space space) {
  return MakeOn(target, std::make_unique<MoveDriver>(target, Vector3(x, 0.0f, 0.0f), space, kX), duration);
}

Tween MoveY(GameObject& target, float y, float duration, Space space) {
  return MakeOn(target, std::make_unique<MoveDriver>(target, Vector3(0.0f, y, 0.0f), space, kY), duration);
}

Tween MovePath(GameObject& target, const BezierPath& path, float duration, Space space) {
  return MakeOn(target, std::make_unique<PathDriver>(target, path, space), duration);
}

Tween Scale(GameObject& target, const Vector3& to, float duration) {
  return MakeOn(target, std::make_unique<ScaleDriver>(target, to), duration);
}

Tween Scale(GameObject& target, float to, float duration) {
  return Scale(target, Vector3(to, to, to), duration);
}

Tween Rotate(GameObject& target, float degrees, float duration) {
  return MakeOn(target, std::make_unique<RotateDriver>(target, degrees), duration);
}

Tween Fade(Component& target, float to, float duration) {
  if (!dynamic_cast<IFadeable*>(&target))
    throw std::invalid_argument("Tweens::Fade: the component has no opacity to fade");
  return Make(std::make_unique<FadeDriver>(target, to), &target.gameObject(), duration);
}

Tween Value(GameObject* host, float from, float to, float duration, std::function<void(float)> onUpdate) {
  auto cb = [f = std::move(onUpdate)](const float& v) {
    if (f) f(v);
  };
  return Make(std::make_unique<ValueDriver<float>>(from, to, std::move(cb)), host, duration);
}

Tween Value(GameObject* host, const Vector3& from, const Vector3& to, float duration,
            std::function<void(const Vector3&)> onUpdate) {
  return Make(std::make_unique<ValueDriver<Vector3>>(from, to, std::move(onUpdate)), host, duration);
}

Tween DelayedCall(float delay, std::function<void()> callback, GameObject* host) {
  return Make(nullptr, host, 0.0f).SetDelay(delay).OnComplete(std::move(callback));
}

int Kill(const GameObject& host, bool complete) {
  return Module().KillWhere([&](const TweenState& s) { return s.hosted && s.host.get() == &host; },
                            complete);
}

int KillAll(bool complete) {
  return Module().KillWhere([](const TweenState&) { return true; }, complete);
}

bool IsTweening(const GameObject& host) {
  return Module().AnyWhere([&](const TweenState& s) { return s.host.get() == &host; });
}

}  // namespace Tweens

}  // namespace Platform
