#include "platform/scene/Engine.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/core/Clock.h"
#include "platform/core/Console.h"
#include "platform/core/FrameClock.h"
#include "platform/core/FrameCaches.h"
#include "platform/scene/SceneRuntime.h"

namespace Platform {

namespace {
// A plain pointer: the engine lives until Reset, and is still reachable at exit.
Engine* g_engine = nullptr;
Engine* g_dying = nullptr;  // the engine being torn down, for destructors that still reach it
ManualClock* g_frameClock = nullptr;
// Whether some task was stopped since the last reaping found nothing left to do:
// the frame's reaping walks the tasks only then. (Shared by the engines of a
// process: a reaping more is harmless, and a torn-down engine frees its tasks.)
bool g_reapDue = true;
}  // namespace

namespace {
// The objects destroying all their children now, innermost last. Such a
// child stays listed (as destroyed) until its parent is done, and the list
// loses them all in one pass: taking each off alone would move the rest of
// the list every time, quadratic in the children.
std::vector<const GameObject*> g_releasing;
bool Releasing(const GameObject* parent) {
  return std::find(g_releasing.rbegin(), g_releasing.rend(), parent) != g_releasing.rend();
}
}  // namespace

namespace {
uint64_t NextEngineId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}
}  // namespace

Engine::Engine() : id_(NextEngineId()) { SceneChanges::Structure(); }

Engine::~Engine() {
  SceneChanges::Structure();
  updaters_.clear();
  updates_.clear();
  lateUpdates_.clear();
  // Tear down without lifecycle calls: this is the end of the process (or of a test).
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
  for (auto& t : tasks_) t->root = {};
  tasks_.clear();
  for (auto& r : scene_.roots_) r->MarkDestroyed();
  auto roots = std::move(scene_.roots_);
  roots.clear();
  auto modules = std::move(modules_);
  moduleOrder_.clear();
  for (auto& list : phaseModules_) list.clear();
  id_ = NextEngineId();  // what module() kept points at modules that go now
  modules.clear();
}

Engine& Engine::Current() {
  if (g_dying) return *g_dying;
  if (!g_engine) g_engine = new Engine();
  return *g_engine;
}

void Engine::Reset() {
  Engine* old = g_engine;
  g_engine = nullptr;
  g_dying = old;
  delete old;
  g_dying = nullptr;
}

void Engine::Guard(const std::string& what, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Console::LogError("Exception in " + what + ": " + ex.what());
  } catch (...) {
    Console::LogError("Exception in " + what + ": unknown error");
  }
}

std::vector<Component*> Engine::LiveComponents() const {
  std::vector<Component*> out;
  for (const auto& r : scene_.roots_)
    r->Walk(false, [&](const GameObject& o) {
      for (const auto& c : o.components_)
        if (!c->destroyed_ && c->enabled_) out.push_back(c.get());
      return true;
    });
  return out;
}

namespace {
void LogEscaped(const char* what, const char* detail) {
  Console::LogError(std::string("Exception in ") + what + ": " + detail);
}

// As Guard, without wrapping the call.
template <class F>
void GuardCall(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    LogEscaped(what, ex.what());
  } catch (...) {
    LogEscaped(what, "unknown error");
  }
}

// Runs call(i) for i from `from` up to `to`, each as if guarded alone: what
// escapes one is logged naming `what` and the loop goes on with the next. One
// try block serves the whole loop, so a call that does not throw costs nothing
// more than the call. After each call, thrown or not, `next(i)` says whether
// to go on; returns where the loop stopped (`to` when it ran to the end).
template <class Call, class Next>
[[gnu::always_inline]] inline size_t GuardedLoop(const char* what, size_t from, size_t to, Call&& call, Next&& next) {
  size_t i = from;
  while (i < to) {
    try {
      for (; i < to; ++i) {
        call(i);
        if (!next(i)) return i;
      }
      return to;
    } catch (const std::exception& ex) {
      LogEscaped(what, ex.what());
    } catch (...) {
      LogEscaped(what, "unknown error");
    }
    if (!next(i)) return i;
    ++i;
  }
  return to;
}
constexpr auto kGoOn = [](size_t) { return true; };
}  // namespace

void Engine::CollectUpdaters(const GameObject& o, std::vector<Component*>& out) {
  // The parents are active: the object's own flags decide.
  if (o.destroyed_ || !o.active_ || o.building_) return;
  for (const auto& c : o.components_)
    if (c->hooks_ != 0 && !c->destroyed_ && c->enabled_) out.push_back(c.get());
  for (const auto& k : o.children_) CollectUpdaters(*k, out);
}

inline const std::vector<Component*>& Engine::Updaters(std::vector<Component*>& nested) {
  if (walking_ == 0 && updatersVersion_ == SceneChanges::structure && FrameCaches::on) return updaters_;
  return CollectAll(nested);
}

const std::vector<Component*>& Engine::CollectAll(std::vector<Component*>& nested) {
  if (walking_ > 0) {
    for (const auto& r : scene_.roots_) CollectUpdaters(*r, nested);
    return nested;
  }
  if (updatersVersion_ != SceneChanges::structure || !FrameCaches::on) {
    updaters_.clear();
    for (const auto& r : scene_.roots_) CollectUpdaters(*r, updaters_);
    updates_.clear();
    lateUpdates_.clear();
    unstarted_ = 0;
    for (auto* c : updaters_) {
      if (c->hooks_ & 2u) updates_.push_back(c);
      if (c->hooks_ & 4u) lateUpdates_.push_back(c);
      if (!c->started_) ++unstarted_;
    }
    updatersVersion_ = SceneChanges::structure;
  }
  return updaters_;
}

inline void Engine::PickAwake() {
  if (awakeVersion_ != updatersVersion_ || awakeRests_ != SceneChanges::rests) PickAwakeNow();
}

void Engine::PickAwakeNow() {
  const auto pick = [](const std::vector<Component*>& all, std::vector<Component*>& awake,
                       std::vector<uint32_t>& at) {
    awake.clear();
    at.clear();
    for (size_t i = 0; i < all.size(); ++i)
      if (!all[i]->resting_) {
        awake.push_back(all[i]);
        at.push_back(static_cast<uint32_t>(i));
      }
  };
  pick(updates_, awakeUpdates_, awakeUpdateAt_);
  pick(lateUpdates_, awakeLates_, awakeLateAt_);
  awakeVersion_ = updatersVersion_;
  awakeRests_ = SceneChanges::rests;
}

template <class F>
void Engine::WalkHooks(const char* what, const std::vector<Component*>& all, const std::vector<Component*>* awake,
                       const std::vector<uint32_t>* at, uint64_t version, F&& hook) {
  const auto due = [version](Component* c) {
    return c->started_ && (SceneChanges::structure == version || c->isActiveAndEnabled());
  };
  size_t from = 0;
  if (awake) {
    const uint64_t rests = SceneChanges::rests;
    const size_t count = awake->size();
    for (size_t i = 0; i < count; ++i) __builtin_prefetch((*awake)[i]);
    const size_t stop = GuardedLoop(
        what, 0, count,
        [&](size_t k) {
          Component* c = (*awake)[k];
          if (due(c)) hook(c);
        },
        [&](size_t) { return SceneChanges::rests == rests; });
    if (stop == count) return;
    from = (*at)[stop] + 1;
  }
  const size_t count = all.size();
  if (!awake)
    for (size_t i = 0; i < count; ++i) __builtin_prefetch(all[i]);
  GuardedLoop(
      what, from, count,
      [&](size_t i) {
        Component* c = all[i];
        if (!(awake && c->resting_) && due(c)) hook(c);
      },
      kGoOn);
}

void Engine::Release(std::shared_ptr<Component> component) {
  if (walking_ > 0 && component) released_.push_back(std::move(component));
}

inline void Engine::EndWalk() {
  if (--walking_ > 0 || released_.empty()) return;
  FreeReleased();
}

void Engine::FreeReleased() {
  auto released = std::move(released_);  // what their teardown releases goes to a new list
  released_.clear();
}

// Inline in Step: a call of its own per phase costs more than the loop.
[[gnu::always_inline]] inline void Engine::RunPhase(FramePhase phase) {
  // Modules are only ever added (at the end): the ones there now take part.
  // An idle one is passed by (with the frame caches off, every one is called).
  const auto& modules = phaseModules_[static_cast<unsigned>(phase)];
  const bool passIdle = FrameCaches::on;
  GuardedLoop(
      "engine module", 0, modules.size(),
      [&](size_t i) {
        EngineModule* m = modules[i];
        if (!(passIdle && m->idle_)) m->OnFrame(phase);
      },
      kGoOn);
}

void FrameClock::Set(ManualClock* clock) { g_frameClock = clock; }

void Engine::Step(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  if (g_frameClock) g_frameClock->Advance(dt);
  time_.frameCount += 1;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;

  RunPhase(FramePhase::Poll);

  // Start before the first update; components added during this loop start next frame.
  // The list is the one of the loop's start; while the scene's structure stays as it
  // was then, every component in it is still active and enabled.
  // The kept lists name only the components with an Update (a LateUpdate) of their
  // own: calling the others' would do nothing.
  {
    std::vector<Component*> nested;
    const auto& updaters = Updaters(nested);
    const bool kept = &updaters == &updaters_;
    const uint64_t version = SceneChanges::structure;
    ++walking_;
    if (!kept || unstarted_ > 0) {
      const size_t count = updaters.size();
      size_t left = 0;
      for (size_t i = 0; i < count; ++i) {
        Component* c = updaters[i];
        if (!c->started_ && (SceneChanges::structure == version || c->isActiveAndEnabled())) {
          c->started_ = true;
          GuardCall("Start", [c] { c->Start(); });
        }
        if (!c->started_) ++left;
      }
      if (kept && SceneChanges::structure == version) unstarted_ = left;
    }
    const bool passResting = kept && FrameCaches::on;
    if (passResting) PickAwake();
    WalkHooks("Update", kept ? updates_ : updaters, passResting ? &awakeUpdates_ : nullptr,
              passResting ? &awakeUpdateAt_ : nullptr, version, [](Component* c) { c->Update(); });
    EndWalk();
  }
  RunPhase(FramePhase::Update);

  RunTasks(FramePhase::Tasks);
  RunPhase(FramePhase::Tasks);
  RunPhase(FramePhase::Tweens);

  {
    std::vector<Component*> nested;
    const auto& updaters = Updaters(nested);
    const bool kept = &updaters == &updaters_;
    const bool passResting = kept && FrameCaches::on;
    ++walking_;
    if (passResting) PickAwake();
    WalkHooks("LateUpdate", kept ? lateUpdates_ : updaters, passResting ? &awakeLates_ : nullptr,
              passResting ? &awakeLateAt_ : nullptr, SceneChanges::structure, [](Component* c) { c->LateUpdate(); });
    EndWalk();
  }
  RunPhase(FramePhase::LateUpdate);

  inEndOfFrame_ = true;
  RunTasks(FramePhase::EndOfFrame);
  auto callbacks = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& cb : callbacks) Guard("end of frame", cb);
  RunPhase(FramePhase::EndOfFrame);
  inEndOfFrame_ = false;

  if (!pendingObjects_.empty() || !pendingComponents_.empty()) FlushDestroyed();
  ReapTasks();
}

void Engine::Run(float seconds, float frameSeconds) {
  if (frameSeconds <= 0.0f) return;
  const double end = time_.unscaledTime + seconds - 1e-9;
  while (time_.unscaledTime < end && !quitRequested_) Step(frameSeconds);
}

void Engine::AtEndOfFrame(std::function<void()> callback) {
  if (callback) endOfFrame_.push_back(std::move(callback));
}

void Engine::Notify(const std::function<void(Component&)>& f, const std::string& what) {
  std::vector<std::shared_ptr<Component>> live;
  for (auto* c : LiveComponents()) live.push_back(c->shared_from_this());
  for (auto& c : live)
    if (c->isActiveAndEnabled()) Guard(what, [&] { f(*c); });
}

void Engine::Pause() {
  if (paused_) return;
  paused_ = true;
  Notify([](Component& c) { c.OnApplicationPause(true); }, "OnApplicationPause");
}

void Engine::Resume() {
  if (!paused_) return;
  paused_ = false;
  Notify([](Component& c) { c.OnApplicationPause(false); }, "OnApplicationPause");
}

void Engine::Shutdown() {
  Notify([](Component& c) { c.OnApplicationQuit(); }, "OnApplicationQuit");
  auto roots = scene_.roots_;
  for (auto& r : roots) DestroyNow(r.get());
  ReapTasks();
  auto mods = moduleOrder_;
  for (auto* m : mods) Guard("engine module shutdown", [&] { m->OnShutdown(); });
  quitRequested_ = true;
}

void Engine::LoadScene(const std::string& name) {
  auto roots = scene_.roots_;
  for (auto& r : roots)
    if (!r->persistent_) DestroyNow(r.get());
  scene_.name_ = name;
}

// ---- objects ----

void Engine::RegisterRoot(std::shared_ptr<GameObject> object) { scene_.roots_.push_back(std::move(object)); }

std::shared_ptr<GameObject> Engine::DetachRoot(GameObject* object) {
  auto& roots = scene_.roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == object; });
  if (it == roots.end()) return nullptr;
  auto keep = *it;
  roots.erase(it);
  return keep;
}

void Engine::ScheduleDestroy(GameObject* object) {
  if (object->destroyed_ || object->pendingDestroy_) return;
  object->pendingDestroy_ = true;
  pendingObjects_.push_back(object->weak_from_this());
}

void Engine::ScheduleDestroy(Component* component) {
  if (component->destroyed_) return;
  pendingComponents_.push_back(component->weak_from_this());
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  StopTasksOf(*c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Guard("OnDisable", [&] { c->OnDisable(); });
  }
  c->destroyed_ = true;
  SceneChanges::Structure();
  if (c->owner_) {
    c->owner_->componentsStamp_ = SceneChanges::structure;
    c->owner_->MarkLayoutChanged();
  }
  if (c->awoken_) Guard("OnDestroy", [&] { c->OnDestroy(); });
  GameObject& o = c->gameObject();
  auto& comps = o.components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    Release(*it);
    comps.erase(it);
  }
}

void Engine::DestroyNow(GameObject* object) {
  if (!object || object->destroyed_) return;
  std::shared_ptr<GameObject> keep = object->shared_from_this();
  // Children first, then the object's own components.
  auto kids = object->children_;
  g_releasing.push_back(object);
  for (auto& k : kids) DestroyNow(k.get());
  g_releasing.pop_back();
  std::erase_if(object->children_, [object](const auto& c) { return c->parent_ != object; });
  auto comps = object->components_;
  for (auto& c : comps) {
    if (c->destroyed_) continue;
    StopTasksOf(*c);
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Guard("OnDisable", [&] { c->OnDisable(); });
    }
  }
  object->destroyed_ = true;
  SceneChanges::Structure();
  object->componentsStamp_ = SceneChanges::structure;
  if (object->parent_) object->parent_->MarkLayoutChanged();
  for (auto& c : comps) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->awoken_) Guard("OnDestroy", [&] { c->OnDestroy(); });
  }
  if (object->parent_) {
    auto& sib = object->parent_->children_;
    if (!Releasing(object->parent_))
      sib.erase(std::remove_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == object; }), sib.end());
    object->parent_ = nullptr;
  } else {
    DetachRoot(object);
  }
  object->children_.clear();
  object->components_.clear();
  for (auto& c : comps) Release(std::move(c));
}

void Engine::FlushDestroyed() {
  // Destroying may schedule more; keep going until nothing is pending.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& w : comps)
      if (auto c = w.lock()) DestroyComponentNow(c.get());
    auto objs = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& w : objs)
      if (auto o = w.lock()) DestroyNow(o.get());
  }
}

// ---- tasks ----

namespace detail {
void SetWait(Task::promise_type& p, WaitKind kind, double seconds, std::function<bool()> pred) {
  Engine& e = Engine::Current();
  const FrameTime& t = e.time();
  p.wait = kind;
  p.predicate = std::move(pred);
  p.setAtFrame = t.frameCount;
  if (kind == WaitKind::Seconds) p.until = t.time + seconds;
  if (kind == WaitKind::SecondsRealtime) p.until = t.unscaledTime + seconds;
  // A wait for the end of the frame begun during that phase waits for the next one.
  if (kind == WaitKind::EndOfFrame && !e.inEndOfFrame()) p.setAtFrame = t.frameCount - 1;
}
}  // namespace detail

bool Task::Awaiter::await_suspend(Handle parent) {
  child.promise().parent = parent;
  parent.promise().child = child;
  child.resume();
  if (child.done()) {
    parent.promise().child = {};
    return false;
  }
  return true;
}

void Task::Awaiter::await_resume() {
  if (!child) return;
  auto error = child.promise().error;
  child.destroy();
  child = {};
  if (error) std::rethrow_exception(error);
}

bool Engine::Ready(const Task::promise_type& p, FramePhase phase) const {
  const bool laterFrame = time_.frameCount > p.setAtFrame;
  switch (p.wait) {
    case WaitKind::None: return phase == FramePhase::Tasks;
    case WaitKind::NextFrame: return phase == FramePhase::Tasks && laterFrame;
    case WaitKind::EndOfFrame: return phase == FramePhase::EndOfFrame && laterFrame;
    case WaitKind::Seconds: return phase == FramePhase::Tasks && laterFrame && time_.time >= p.until;
    case WaitKind::SecondsRealtime:
      return phase == FramePhase::Tasks && laterFrame && time_.unscaledTime >= p.until;
    case WaitKind::Until: return phase == FramePhase::Tasks && laterFrame && p.predicate && p.predicate();
  }
  return false;
}

void Engine::Resume(TaskEntry& entry, Task::Handle h) {
  entry.running = true;
  h.promise().wait = WaitKind::None;
  h.promise().predicate = nullptr;
  h.resume();
  entry.running = false;
}

bool Engine::Advance(TaskEntry& entry, Task::Handle leaf) {
  Resume(entry, leaf);
  // A nested task that finished hands control back to the task that awaited it.
  while (leaf.done() && leaf != entry.root && !entry.stopped) {
    Task::Handle parent = leaf.promise().parent;
    parent.promise().child = {};
    Resume(entry, parent);  // the awaiter rethrows the child's error and frees it
    leaf = parent;
  }
  return entry.root.done();
}

TaskHandle Engine::StartTask(Component& owner, Task task) {
  if (!task.valid()) return {};
  if (owner.destroyed_ || !owner.owner_ || !owner.owner_->activeInHierarchy()) {
    Console::LogError("A task could not be started because its object '" +
                      (owner.owner_ ? owner.owner_->name() : std::string("?")) + "' is inactive");
    return {};
  }
  auto entry =
      std::make_shared<TaskEntry>(TaskEntry{nextTaskId_++, task.release(), owner.weak_from_this(), &owner});
  tasks_.push_back(entry);
  // The first step runs now, as an engine does.
  Guard("task", [&] { Resume(*entry, entry->root); });
  if (entry->root && entry->root.done()) {
    if (auto err = entry->root.promise().error) Guard("task", [&] { std::rethrow_exception(err); });
    entry->stopped = true;
    g_reapDue = true;
  }
  const TaskHandle handle{entry->id};
  if (!entry->stopped && entry->root) File(std::move(entry));
  ReapTasks();
  return handle;
}

void Engine::File(TaskRef entry) {
  Task::Handle leaf = entry->root;
  while (leaf.promise().child) leaf = leaf.promise().child;
  const Task::promise_type& p = leaf.promise();
  switch (p.wait) {
    case WaitKind::EndOfFrame: endTasks_.push_back(std::move(entry)); return;
    case WaitKind::Seconds:
    case WaitKind::SecondsRealtime: {
      auto& heap = p.wait == WaitKind::Seconds ? gameTimers_ : realTimers_;
      const uint64_t id = entry->id;
      heap.push_back({p.until, id, std::move(entry)});
      std::push_heap(heap.begin(), heap.end(), Timer::Later);
      return;
    }
    default: polledTasks_.push_back(std::move(entry)); return;
  }
}

void Engine::DueTasks(FramePhase phase, std::vector<TaskRef>& out) {
  const auto take = [&](std::vector<Timer>& heap, double now) {
    while (!heap.empty() && heap.front().until <= now) {
      std::pop_heap(heap.begin(), heap.end(), Timer::Later);
      out.push_back(std::move(heap.back().entry));
      heap.pop_back();
    }
  };
  if (!FrameCaches::on) {
    // Every task is looked at; those that wait on are filed again.
    polledTasks_.clear();
    endTasks_.clear();
    gameTimers_.clear();
    realTimers_.clear();
    for (const auto& t : tasks_)
      if (!t->stopped && t->root) out.push_back(t);
    return;
  }
  if (phase == FramePhase::EndOfFrame) {
    out.swap(endTasks_);
  } else {
    out.swap(polledTasks_);
    const size_t polled = out.size();
    take(gameTimers_, time_.time);
    take(realTimers_, time_.unscaledTime);
    if (out.size() > polled)
      std::sort(out.begin(), out.end(), [](const TaskRef& a, const TaskRef& b) { return a->id < b->id; });
  }
}

bool Engine::NoneDue(FramePhase phase) const {
  if (!FrameCaches::on) return false;
  if (phase == FramePhase::EndOfFrame) return endTasks_.empty();
  const auto later = [](const std::vector<Timer>& heap, double now) {
    return heap.empty() || heap.front().until > now;
  };
  return polledTasks_.empty() && later(gameTimers_, time_.time) && later(realTimers_, time_.unscaledTime);
}

void Engine::RunTasks(FramePhase phase) {
  // Only the tasks that exist now take part; tasks started meanwhile ran their first step already
  // and are filed for the next phase. Only those whose wait may be over are looked at.
  // While the walk goes on, entries stay in the list (ReapTasks leaves them), so indexes hold.
  if (NoneDue(phase)) {
    ReapTasks();
    return;
  }
  std::vector<TaskRef> due;
  due.swap(dueScratch_);  // a nested frame makes its own
  DueTasks(phase, due);
  ++walkingTasks_;
  for (auto& ref : due) {
    TaskEntry* entry = ref.get();
    if (entry->stopped || !entry->root) continue;
    const Component* o = entry->owner.expired() ? nullptr : entry->ownerComponent;
    if (!o || o->destroyed_ || !o->owner_ || !o->owner_->activeInHierarchy()) {
      entry->stopped = true;
      g_reapDue = true;
      continue;
    }
    // Only a condition calls code of the task: the other waits are checked without the guard.
    Task::Handle leaf = entry->root;
    while (leaf.promise().child) leaf = leaf.promise().child;
    bool ready = false;
    if (leaf.promise().wait == WaitKind::Until)
      GuardCall("task wait condition", [&] { ready = Ready(leaf.promise(), phase); });
    else ready = Ready(leaf.promise(), phase);
    if (!ready || entry->stopped || !entry->root) {
      if (entry->stopped || !entry->root) continue;
      // Still the same wait: a polled one goes straight back to its list.
      const WaitKind wait = leaf.promise().wait;
      if (wait == WaitKind::NextFrame || wait == WaitKind::Until) polledTasks_.push_back(std::move(ref));
      else File(std::move(ref));
      continue;
    }
    auto owner = entry->owner.lock();  // the task's code may destroy its owner
    bool finished = false;
    GuardCall("task", [&] { finished = Advance(*entry, leaf); });
    if (finished && entry->root) {
      if (auto err = entry->root.promise().error) GuardCall("task", [&] { std::rethrow_exception(err); });
      entry->stopped = true;
      g_reapDue = true;
    }
    if (!entry->stopped && entry->root) File(std::move(ref));
  }
  --walkingTasks_;
  due.clear();
  if (dueScratch_.empty()) due.swap(dueScratch_);
  ReapTasks();
}

void Engine::ReapTasks() {
  if (!g_reapDue) return;
  bool running = false;
  for (auto& t : tasks_)
    if (t->stopped && t->root) {
      if (t->running) {
        running = true;  // reaped once it returns
        continue;
      }
      auto h = t->root;
      t->root = {};
      h.destroy();
    }
  if (walkingTasks_ > 0) return;
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->root && !t->running; }),
               tasks_.end());
  g_reapDue = running;
  // A stopped task waiting for a time leaves its timer when the time comes; many such are dropped now.
  for (auto* heap : {&gameTimers_, &realTimers_}) {
    if (heap->size() <= 2 * tasks_.size() + 16) continue;
    heap->erase(std::remove_if(heap->begin(), heap->end(), [](const Timer& t) { return !t.entry->root; }),
                heap->end());
    std::make_heap(heap->begin(), heap->end(), Timer::Later);
  }
}

void Engine::StopTask(TaskHandle handle) {
  for (auto& t : tasks_)
    if (t->id == handle.id) t->stopped = g_reapDue = true;
  ReapTasks();
}

void Engine::StopTasksOf(const Component& owner) {
  for (auto& t : tasks_) {
    auto o = t->owner.lock();
    if (!o || o.get() == &owner) t->stopped = g_reapDue = true;
  }
  ReapTasks();
}

bool Engine::IsRunning(TaskHandle handle) const {
  for (auto& t : tasks_)
    if (t->id == handle.id) return !t->stopped;
  return false;
}

size_t Engine::taskCount() const {
  size_t n = 0;
  for (auto& t : tasks_)
    if (!t->stopped) ++n;
  return n;
}

// ---- what the scene's objects ask of the engine (SceneRuntime.h) ----

Scene& SceneRuntime::CurrentScene() { return Engine::Current().scene(); }
void SceneRuntime::Guard(const std::string& what, const std::function<void()>& f) { Engine::Guard(what, f); }
TaskHandle SceneRuntime::StartTask(Component& owner, Task task) {
  return Engine::Current().StartTask(owner, std::move(task));
}
void SceneRuntime::StopTask(TaskHandle handle) { Engine::Current().StopTask(handle); }
void SceneRuntime::StopTasksOf(const Component& owner) { Engine::Current().StopTasksOf(owner); }
void SceneRuntime::RegisterRoot(std::shared_ptr<GameObject> object) {
  Engine::Current().RegisterRoot(std::move(object));
}
std::shared_ptr<GameObject> SceneRuntime::DetachRoot(GameObject* object) {
  return Engine::Current().DetachRoot(object);
}
void SceneRuntime::ScheduleDestroy(GameObject* object) { Engine::Current().ScheduleDestroy(object); }
void SceneRuntime::ScheduleDestroy(Component* component) { Engine::Current().ScheduleDestroy(component); }
void SceneRuntime::DestroyNow(GameObject* object) { Engine::Current().DestroyNow(object); }

}  // namespace Platform
