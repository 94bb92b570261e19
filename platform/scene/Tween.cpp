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

namespace {
// The curves, for the step of every tween to have without a call.
[[gnu::always_inline]] inline float Curve(Ease ease, float t) {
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
}  // namespace

float Evaluate(Ease ease, float t) { return Curve(ease, t); }

Vector3 EvaluateBezier(const BezierPath& p, float t) {
  const float u = 1.0f - t;
  const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
  return p[0] * a + p[1] * b + p[2] * c + p[3] * d;
}

namespace {

enum Axis : uint8_t { kX = 1, kY = 2, kZ = 4, kXYZ = 7 };

// What a tween drives.
enum class Kind : uint8_t { Call, Move, Path, Scale, Rotate, Fade, Float, Vector };

Vector3 ReadPosition(const GameObject& o, Space s) {
  return s == Space::World ? o.transform().position() : o.transform().localPosition();
}

void WritePosition(GameObject& o, Space s, const Vector3& v) {
  if (s == Space::World)
    o.transform().setPosition(v);
  else
    o.transform().setLocalPosition(v);
}

}  // namespace

namespace detail {

// One tween, in storage the module reuses. What every step reads comes first
// (one cache line); the parts only some kinds use follow.
struct alignas(64) TweenState {
  bool done = true;  // completed, killed or abandoned (or the storage is free): nothing more runs
  bool started = false;
  bool hosted = false;
  bool unscaled = false;
  Kind kind = Kind::Call;
  Ease ease = kDefaultEase;
  Space space = Space::World;
  uint8_t axes = kXYZ;
  int64_t createdFrame = 0;
  double createdTime = 0.0;
  double createdUnscaledTime = 0.0;
  float duration = 0.0f;
  float delay = 0.0f;
  // 1 / duration when that is a power of two, else 0: dividing by a power of
  // two and multiplying by its inverse give the same bits, and a multiply is cheaper.
  double inverse = 0.0;
  // The host; for moves, scales and turns also the object written.
  Ref<GameObject> host;
  // Start and end: vectors for moves, scales and vector values, x alone for
  // turns, fades and plain values.
  Vector3 from, to;
  std::function<void()> onStart;
  std::function<void()> onComplete;
  Ref<Component> faded;
  IFadeable* fadeable = nullptr;  // what `faded` is, as an opacity
  BezierPath path{};
  std::function<void(float)> onFloat;
  std::function<void(const Vector3&)> onVector;
  uint64_t id = 0;  // 0 while the storage is free
  uint32_t slot = 0;
};

struct TweenHandles {
  static Tween Of(const TweenState& s) { return Tween(s.slot, s.id); }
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

// Whether the tween's objects are still there; `object` is then its host (null without one).
// A move, scale or turn writes its host, so that one check covers the target too.
inline bool Live(const TweenState& s, GameObject*& object) {
  object = nullptr;
  if (s.hosted && !(object = s.host.get())) return false;
  return s.kind != Kind::Fade || s.faded.get() != nullptr;
}

inline bool Live(const TweenState& s) {
  GameObject* object;
  return Live(s, object);
}

void WriteMove(const TweenState& s, GameObject& o, const Vector3& v) {
  if (s.axes == kXYZ) return WritePosition(o, s.space, v);  // nothing of the old position stays
  Transform& t = o.transform();
  if (s.space == Space::World) return t.setPositionAxes(v, s.axes);
  Vector3 p = t.localPosition();
  if (s.axes & kX) p.x = v.x;
  if (s.axes & kY) p.y = v.y;
  if (s.axes & kZ) p.z = v.z;
  t.setLocalPosition(p);
}

void WriteRotation(GameObject& o, float world) {
  Transform& t = o.transform();
  t.setLocalRotation(t.parent() ? world - t.parent()->rotation() : world);
}

// Reads the start value; `o` is the host (set for every kind that writes an object).
void Begin(TweenState& s, GameObject* o) {
  switch (s.kind) {
    case Kind::Move: s.from = ReadPosition(*o, s.space); break;
    case Kind::Scale: s.from = o->transform().localScale(); break;
    case Kind::Rotate: s.from.x = o->transform().rotation(); break;
    case Kind::Fade: s.from.x = s.fadeable->alpha(); break;
    case Kind::Call:
    case Kind::Path:
    case Kind::Float:
    case Kind::Vector: break;
  }
}

// Writes an eased progress.
void Apply(TweenState& s, GameObject* o, float e) {
  switch (s.kind) {
    case Kind::Move: WriteMove(s, *o, Vector3::Lerp(s.from, s.to, e)); break;
    case Kind::Path: WritePosition(*o, s.space, EvaluateBezier(s.path, e)); break;
    case Kind::Scale: o->transform().setLocalScale(Vector3::Lerp(s.from, s.to, e)); break;
    case Kind::Rotate: WriteRotation(*o, Mathf::LerpUnclamped(s.from.x, s.to.x, e)); break;
    case Kind::Fade: s.fadeable->setAlpha(Mathf::LerpUnclamped(s.from.x, s.to.x, e)); break;
    case Kind::Float:
      if (s.onFloat) s.onFloat(Mathf::LerpUnclamped(s.from.x, s.to.x, e));
      break;
    case Kind::Vector:
      if (s.onVector) s.onVector(Vector3::Lerp(s.from, s.to, e));
      break;
    case Kind::Call: break;
  }
}

// Writes the exact end value.
void End(TweenState& s, GameObject* o) {
  switch (s.kind) {
    case Kind::Move: WriteMove(s, *o, s.to); break;
    case Kind::Path: WritePosition(*o, s.space, s.path[3]); break;
    case Kind::Scale: o->transform().setLocalScale(s.to); break;
    case Kind::Rotate: WriteRotation(*o, s.to.x); break;
    case Kind::Fade: s.fadeable->setAlpha(s.to.x); break;
    case Kind::Float:
      if (s.onFloat) s.onFloat(s.to.x);
      break;
    case Kind::Vector:
      if (s.onVector) s.onVector(s.to);
      break;
    case Kind::Call: break;
  }
}

// 1 / d for a d that is a power of two (the inverse is then exact), else 0.
double ExactInverse(float d) {
  if (!(d > 0.0f) || std::isinf(d)) return 0.0;
  int exponent = 0;
  return std::frexp(d, &exponent) == 0.5f ? 1.0 / static_cast<double>(d) : 0.0;
}

class TweenModule;
// The running engine's tween module, for handles: a handle left over from an
// engine that is gone finds nothing and makes no engine.
TweenModule* g_live = nullptr;
// Numbers tweens across engines, so a handle never takes another tween for its own.
uint64_t g_lastId = 0;

class TweenModule : public EngineModule {
 public:
  TweenModule() { g_live = this; }
  ~TweenModule() override {
    if (g_live == this) g_live = nullptr;
  }

  unsigned framePhases() const override { return PhaseBit(FramePhase::Tweens); }
  void OnFrame(FramePhase phase) override {
    if (phase != FramePhase::Tweens) return;
    const FrameTime& time = Engine::Current().time();
    // Callbacks may add or kill tweens: the ones there now take part, and none
    // gives up its storage until the walk ends.
    const size_t count = active_.size();
    ++walking_;
    for (size_t i = 0; i < count; ++i) {
      TweenState* s = active_[i];
      if (!s->done && s->createdFrame < time.frameCount) Advance(*s, time);
    }
    --walking_;
    Reap();
  }

  TweenState& Add(Kind kind, GameObject* host, float duration) {
    const FrameTime& time = Engine::Current().time();
    if (free_.empty()) Grow();
    TweenState& s = At(free_.back());
    free_.pop_back();
    s.id = ++g_lastId;
    s.done = false;
    s.started = false;
    s.unscaled = false;
    s.kind = kind;
    s.ease = kDefaultEase;
    s.space = Space::World;
    s.axes = kXYZ;
    s.delay = 0.0f;
    s.duration = duration > 0.0f ? duration : 0.0f;
    s.inverse = ExactInverse(s.duration);
    s.hosted = host != nullptr;
    if (host) s.host = host->ref();
    s.createdTime = time.time;
    s.createdUnscaledTime = time.unscaledTime;
    s.createdFrame = time.frameCount;
    active_.push_back(&s);
    return s;
  }

  TweenState* Find(uint32_t slot, uint64_t id) {
    if (id == 0 || slot >= chunks_.size() * kChunk) return nullptr;
    TweenState& s = At(slot);
    return s.id == id ? &s : nullptr;
  }

  // Ends the tween; with `complete`, writes its end value and runs OnComplete.
  void Finish(TweenState& s, bool complete) {
    if (s.done) return;
    Stop(s);
    GameObject* object;
    if (complete && Live(s, object)) {
      ++walking_;  // the storage stays the tween's while its callbacks run
      if (Call([&] { End(s, object); }) && s.onComplete) Call(s.onComplete);
      --walking_;
    }
    Reap();
  }

  int KillWhere(const std::function<bool(const TweenState&)>& match, bool complete) {
    std::vector<TweenState*> hit;
    for (TweenState* s : active_) {
      if (s->done) continue;
      if (!Live(*s))
        Stop(*s);  // its target is gone: it would have ended silently anyway
      else if (match(*s))
        hit.push_back(s);
    }
    ++walking_;
    for (TweenState* s : hit) Finish(*s, complete);
    --walking_;
    Reap();
    return static_cast<int>(hit.size());
  }

  bool AnyWhere(const std::function<bool(const TweenState&)>& match) const {
    return std::any_of(active_.begin(), active_.end(),
                       [&](const TweenState* s) { return !s->done && Live(*s) && match(*s); });
  }

  void Reserve(size_t n) {
    active_.reserve(n);
    free_.reserve(n);
    chunks_.reserve((n + kChunk - 1) / kChunk);
  }

 private:
  static constexpr uint32_t kChunk = 16;
  struct Chunk {
    TweenState states[kChunk];
  };

  TweenState& At(uint32_t slot) { return chunks_[slot / kChunk]->states[slot % kChunk]; }

  // Storage for more tweens; a chunk never moves, so a tween stays where it is
  // while tweens are added around it.
  void Grow() {
    const auto base = static_cast<uint32_t>(chunks_.size() * kChunk);
    chunks_.push_back(std::make_unique<Chunk>());
    for (uint32_t i = kChunk; i-- > 0;) {
      chunks_.back()->states[i].slot = base + i;
      free_.push_back(base + i);
    }
  }

  void Advance(TweenState& s, const FrameTime& time) {
    GameObject* object;
    if (!Live(s, object)) {
      Stop(s);
      return;
    }
    const double elapsed =
        s.unscaled ? time.unscaledTime - s.createdUnscaledTime : time.time - s.createdTime;
    if (elapsed < s.delay) return;
    if (!s.started) {
      s.started = true;
      if (!Call([&] { Begin(s, object); })) return Abandon(s);
      if (s.onStart && !Call(s.onStart)) return Abandon(s);
      if (s.done || !Live(s, object)) return Abandon(s);  // killed or destroyed by OnStart
    }
    const double run = elapsed - s.delay;
    if (run >= s.duration) {
      Stop(s);
      if (!Call([&] { End(s, object); })) return;
      if (s.onComplete) Call(s.onComplete);
      return;
    }
    const double progress = s.inverse != 0.0 ? run * s.inverse : run / s.duration;
    const float eased = Curve(s.ease, static_cast<float>(progress));
    if (!Call([&] { Apply(s, object, eased); })) Abandon(s);
  }

  void Abandon(TweenState& s) { Stop(s); }
  void Stop(TweenState& s) {
    s.done = true;
    ended_ = true;
  }

  // Gives the storage of ended tweens back; what their callbacks hold goes with it.
  void Reap() {
    if (walking_ > 0 || !ended_) return;
    ended_ = false;
    size_t kept = 0;
    for (TweenState* s : active_) {
      if (s->done)
        gone_.push_back(s);
      else
        active_[kept++] = s;
    }
    if (gone_.empty()) return;
    active_.resize(kept);
    ++walking_;  // what the released callbacks held may add or kill tweens as it goes
    for (TweenState* s : gone_) Release(*s);
    gone_.clear();
    --walking_;
  }

  void Release(TweenState& s) {
    s.id = 0;
    s.host.reset();
    s.faded.reset();
    s.fadeable = nullptr;
    s.onStart = nullptr;
    s.onComplete = nullptr;
    s.onFloat = nullptr;
    s.onVector = nullptr;
    free_.push_back(s.slot);
  }

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<uint32_t> free_;        // slots to reuse, the last freed first
  std::vector<TweenState*> active_;   // in the order the tweens were made
  std::vector<TweenState*> gone_;
  int walking_ = 0;
  bool ended_ = false;  // some tween ended since the last reaping
};

TweenModule& Module() { return Engine::Current().module<TweenModule>(); }

TweenState& Make(Kind kind, GameObject* host, float duration) { return Module().Add(kind, host, duration); }

Tween HandleOf(const TweenState& s) { return detail::TweenHandles::Of(s); }

}  // namespace

// ---- handle ----

detail::TweenState* Tween::state() const { return g_live ? g_live->Find(slot_, id_) : nullptr; }

Tween& Tween::SetEase(Ease ease) {
  if (auto* s = state()) s->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* s = state()) s->delay = seconds > 0.0f ? seconds : 0.0f;
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (auto* s = state()) s->unscaled = ignore;
  return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
  if (auto* s = state()) s->onStart = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* s = state()) s->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (auto* s = state()) g_live->Finish(*s, complete);
}

bool Tween::IsActive() const {
  auto* s = state();
  return s && !s->done && Live(*s);
}

// ---- factories ----

namespace Tweens {

void Init(size_t capacity) { Module().Reserve(capacity); }

namespace {
Tween MoveAxes(GameObject& target, const Vector3& to, float duration, Space space, uint8_t axes) {
  TweenState& s = Make(Kind::Move, &target, duration);
  s.to = to;
  s.space = space;
  s.axes = axes;
  return HandleOf(s);
}
}  // namespace

Tween Move(GameObject& target, const Vector3& to, float duration, Space space) {
  return MoveAxes(target, to, duration, space, kXYZ);
}

Tween MoveX(GameObject& target, float x, float duration, Space space) {
  return MoveAxes(target, Vector3(x, 0.0f, 0.0f), duration, space, kX);
}

Tween MoveY(GameObject& target, float y, float duration, Space space) {
  return MoveAxes(target, Vector3(0.0f, y, 0.0f), duration, space, kY);
}

Tween MovePath(GameObject& target, const BezierPath& path, float duration, Space space) {
  TweenState& s = Make(Kind::Path, &target, duration);
  s.path = path;
  s.space = space;
  return HandleOf(s);
}

Tween Scale(GameObject& target, const Vector3& to, float duration) {
  TweenState& s = Make(Kind::Scale, &target, duration);
  s.to = to;
  return HandleOf(s);
}

Tween Scale(GameObject& target, float to, float duration) {
  return Scale(target, Vector3(to, to, to), duration);
}

Tween Rotate(GameObject& target, float degrees, float duration) {
  TweenState& s = Make(Kind::Rotate, &target, duration);
  s.to.x = degrees;
  return HandleOf(s);
}

Tween Fade(Component& target, float to, float duration) {
  auto* fadeable = dynamic_cast<IFadeable*>(&target);
  if (!fadeable) throw std::invalid_argument("Tweens::Fade: the component has no opacity to fade");
  TweenState& s = Make(Kind::Fade, &target.gameObject(), duration);
  s.faded = target.ref<Component>();
  s.fadeable = fadeable;
  s.to.x = to;
  return HandleOf(s);
}

Tween Value(GameObject* host, float from, float to, float duration, std::function<void(float)> onUpdate) {
  TweenState& s = Make(Kind::Float, host, duration);
  s.from.x = from;
  s.to.x = to;
  s.onFloat = std::move(onUpdate);
  return HandleOf(s);
}

Tween Value(GameObject* host, const Vector3& from, const Vector3& to, float duration,
            std::function<void(const Vector3&)> onUpdate) {
  TweenState& s = Make(Kind::Vector, host, duration);
  s.from = from;
  s.to = to;
  s.onVector = std::move(onUpdate);
  return HandleOf(s);
}

Tween DelayedCall(float delay, std::function<void()> callback, GameObject* host) {
  TweenState& s = Make(Kind::Call, host, 0.0f);
  s.delay = delay > 0.0f ? delay : 0.0f;
  s.onComplete = std::move(callback);
  return HandleOf(s);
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
