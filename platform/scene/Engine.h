#pragma once
// The engine loop. One Step(dt) is one frame, always in this order:
//   1. time advances (scaled by the time scale; unscaled time by dt itself)
//   2. input/output polling of the modules (HTTP transport)
//   3. Start of components that have not started, then every Update
//   4. tasks waiting for the next frame, seconds or a condition
//   5. tweens
//   6. every LateUpdate
//   7. tasks waiting for the end of the frame, then end-of-frame callbacks
//   8. objects and components destroyed during the frame are torn down
// Everything runs on the calling thread. An exception that escapes one callback
// is logged to the console and the frame goes on, as an engine does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/core/Task.h"

namespace Platform {

enum class FramePhase { Poll, Update, Tasks, Tweens, LateUpdate, EndOfFrame };

// A bit per phase, for EngineModule::framePhases.
constexpr unsigned PhaseBit(FramePhase phase) { return 1u << static_cast<unsigned>(phase); }
constexpr unsigned kEveryPhase = 0x3fu;

// A facility that takes part in the frame (tweens, the HTTP transport, ...).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void OnFrame(FramePhase phase) = 0;
  // The phases OnFrame has work in, asked once when the module is made: the
  // frame calls it in those only.
  virtual unsigned framePhases() const { return kEveryPhase; }
  // The application is shutting down, after every object was destroyed (saves go here).
  virtual void OnShutdown() {}

 protected:
  // A module with nothing to do says so: the frame passes it by, without a
  // call, until it says it has work again.
  void SetIdle(bool idle) { idle_ = idle; }

 private:
  friend class Engine;
  bool idle_ = false;
};

struct FrameTime {
  double time = 0.0;            // scaled seconds since start
  double unscaledTime = 0.0;    // unscaled seconds since start
  float deltaTime = 0.0f;       // scaled duration of this frame
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  int64_t frameCount = 0;
};

class Engine {
 public:
  // The running engine; made on first use.
  static Engine& Current();
  // Tears everything down and starts a fresh engine (a new process, for tests).
  static void Reset();

  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void Step(float dt);
  // Runs frames of the given length until `seconds` of unscaled time have passed.
  void Run(float seconds, float frameSeconds = 1.0f / 60.0f);

  // Application notices, sent to every component of an active object.
  void Pause();
  void Resume();
  bool isPaused() const { return paused_; }
  // Sends the quit notice, destroys every object, then tells the modules.
  void Shutdown();
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Scene changes: every object not kept across scene changes is destroyed.
  void LoadScene(const std::string& name);
  Scene& scene() { return scene_; }

  const FrameTime& time() const { return time_; }
  void setTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }

  // Modules are created on first use and live as long as this engine.
  template <class T>
  T& module() {
    // Asked for many times a frame: each thread keeps the last engine's answer per type.
    struct Last {
      uint64_t engine = 0;
      T* module = nullptr;
    };
    static thread_local Last last;
    if (last.engine == id_) return *last.module;
    T& found = FindModule<T>();
    last = {id_, &found};
    return found;
  }

  // Runs once at the end of this frame (step 7).
  void AtEndOfFrame(std::function<void()> callback);

  // Runs f and logs what escapes it, naming `what`.
  static void Guard(const std::string& what, const std::function<void()>& f);

  // Tasks.
  TaskHandle StartTask(Component& owner, Task task);
  void StopTask(TaskHandle handle);
  void StopTasksOf(const Component& owner);
  bool IsRunning(TaskHandle handle) const;
  size_t taskCount() const;

  // Objects by lifecycle (used by GameObject).
  void RegisterRoot(std::shared_ptr<GameObject> object);
  std::shared_ptr<GameObject> DetachRoot(GameObject* object);
  void ScheduleDestroy(GameObject* object);
  void ScheduleDestroy(Component* component);
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* component);

  bool inEndOfFrame() const { return inEndOfFrame_; }

 private:
  Engine();

  struct TaskEntry {
    uint64_t id;
    Task::Handle root;
    std::weak_ptr<Component> owner;
    Component* ownerComponent = nullptr;  // read only while `owner` has not expired
    bool stopped = false;
    bool running = false;
  };
  using TaskRef = std::shared_ptr<TaskEntry>;
  // A task waiting for a time: seconds of scaled or unscaled time.
  struct Timer {
    double until;
    uint64_t id;
    TaskRef entry;
    // The heaps' order: the soonest (then the first started) on top.
    static bool Later(const Timer& a, const Timer& b) { return a.until > b.until || (a.until == b.until && a.id > b.id); }
  };

  template <class T>
  T& FindModule() {
    auto it = modules_.find(typeid(T));
    if (it == modules_.end()) {
      auto m = std::make_unique<T>();
      T& ref = *m;
      moduleOrder_.push_back(m.get());
      for (unsigned p = 0; p < kPhases; ++p)
        if (ref.framePhases() & (1u << p)) phaseModules_[p].push_back(m.get());
      modules_.emplace(typeid(T), std::move(m));
      return ref;
    }
    return static_cast<T&>(*it->second);
  }
  void RunPhase(FramePhase phase);
  void RunTasks(FramePhase phase);
  // Resumes `leaf`, the innermost awaited task of the entry, whose wait is over;
  // returns true when the whole task finished.
  bool Advance(TaskEntry& entry, Task::Handle leaf);
  // Whether no task's wait can be over in this phase (nothing filed for it is due).
  bool NoneDue(FramePhase phase) const;
  bool Ready(const Task::promise_type& p, FramePhase phase) const;
  void Resume(TaskEntry& entry, Task::Handle h);
  void ReapTasks();
  // Files the task where its innermost wait is checked: each frame (the next
  // frame, a condition), at the end of the frame, or when its time comes.
  void File(TaskRef entry);
  // The tasks whose wait may be over in this phase, in the order they were started.
  void DueTasks(FramePhase phase, std::vector<TaskRef>& out);
  void FlushDestroyed();
  std::vector<Component*> LiveComponents() const;
  // The enabled components with a frame hook on active objects, in scene order,
  // worked out again only after the scene's structure changed.
  // (From inside a loop, a Step collects them into `nested`.)
  const std::vector<Component*>& Updaters(std::vector<Component*>& nested);
  const std::vector<Component*>& CollectAll(std::vector<Component*>& nested);
  static void CollectUpdaters(const GameObject& object, std::vector<Component*>& out);
  // A component dropped while a frame loop walks the updaters lives until the loop ends.
  void Release(std::shared_ptr<Component> component);
  void EndWalk();
  void FreeReleased();
  void Notify(const std::function<void(Component&)>& f, const std::string& what);

  uint64_t id_;  // never the same for two engines of a process (nor after the modules went)
  FrameTime time_;
  Scene scene_;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool inEndOfFrame_ = false;
  std::vector<std::shared_ptr<TaskEntry>> tasks_;  // every task, in the order started
  // The same tasks by their wait: a waiting task costs a frame nothing until
  // its wait may be over (a stopped one leaves when next looked at).
  std::vector<TaskRef> polledTasks_;   // the next frame, a condition
  std::vector<TaskRef> endTasks_;      // the end of the frame
  std::vector<Timer> gameTimers_;      // scaled seconds (a heap, soonest first)
  std::vector<Timer> realTimers_;      // unscaled seconds (a heap, soonest first)
  std::vector<TaskRef> dueScratch_;
  uint64_t nextTaskId_ = 1;
  std::vector<std::weak_ptr<GameObject>> pendingObjects_;
  std::vector<std::weak_ptr<Component>> pendingComponents_;
  std::vector<std::function<void()>> endOfFrame_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineModule>> modules_;
  std::vector<EngineModule*> moduleOrder_;
  static constexpr unsigned kPhases = 6;
  std::vector<EngineModule*> phaseModules_[kPhases];  // by phase, of moduleOrder_
  std::vector<Component*> updaters_;
  std::vector<Component*> updates_;      // those of updaters_ with an Update of their own
  std::vector<Component*> lateUpdates_;  // ... with a LateUpdate of their own
  // Of updates_ and lateUpdates_, those not at rest, and where each stands in its list.
  std::vector<Component*> awakeUpdates_, awakeLates_;
  std::vector<uint32_t> awakeUpdateAt_, awakeLateAt_;
  uint64_t awakeRests_ = 0;    // SceneChanges::rests when they were picked
  uint64_t awakeVersion_ = 0;  // updatersVersion_ then
  void PickAwake();
  void PickAwakeNow();
  // Calls `hook` (guarded, naming `what`) on each component of `all` that is started and still active and
  // enabled (`version`: the structure's stamp when the list was current), passing
  // by those at rest: it walks `awake` (those of `all` not at rest when the walk
  // began, `at` their places in `all`) and, once a component went to rest or woke
  // during the walk, the remainder of `all`, reading the flags as it goes.
  template <class F>
  static void WalkHooks(const char* what, const std::vector<Component*>& all, const std::vector<Component*>* awake,
                        const std::vector<uint32_t>* at, uint64_t version, F&& hook);
  size_t unstarted_ = 0;                 // of updaters_, not started (at most)
  uint64_t updatersVersion_ = 0;
  int walking_ = 0;
  int walkingTasks_ = 0;
  std::vector<std::shared_ptr<Component>> released_;
};

// Read access to the frame clock, as game code expects it.
namespace Time {
inline float deltaTime() { return Engine::Current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
inline float time() { return static_cast<float>(Engine::Current().time().time); }
inline float unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
// Headless, real time is the unscaled frame time.
inline float realtimeSinceStartup() { return unscaledTime(); }
inline float timeScale() { return Engine::Current().time().timeScale; }
inline void setTimeScale(float s) { Engine::Current().setTimeScale(s); }
inline int frameCount() { return static_cast<int>(Engine::Current().time().frameCount); }
}  // namespace Time

}  // namespace Platform
