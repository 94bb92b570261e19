#pragma once
// The event SDK's buffer: every event stays in an encrypted line file under
// the data folder until the back end answered "ok"; uploads go one at a time,
// oldest first. BufferSync does its bookkeeping on the caller's thread;
// BufferAsync on a worker thread that sleeps until it has work, while its
// uploads start from a per-frame task on the main thread. While the
// application is paused no frame runs, so no upload is requested then and the
// worker writes every event at once: what the game reports at a pause is in
// the file before the process can be killed in the background.
//
// Each event is written as JSON and encrypted once, when it enters the
// buffer, and a persist appends the lines not yet in the file (synced). The
// file is rewritten whole, in one rename, only when it no longer matches the
// list: after an upload took the first event off, when a failed upload marked
// the first event offline, after a failed write, at start when the file held
// damaged lines, and now and then to shed the lines of events dropped at the
// cap (a load drops the same oldest events again, so they never return). A
// line torn by a kill during an append is a damaged line: skipped at load,
// the lines before it kept. The buffer keeps at most
// SdkSettings::MaxBufferedEvents() events: past that the oldest waiting event
// is dropped, with a warning. With no back-end address configured nothing is
// uploaded and the events stay in the file. An event whose "ok" arrives after
// DestroyBuffer is still in the file and is sent again in the next run.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "framework/analytics/sdk/Event.h"
#include "framework/analytics/sdk/SceneAdapter.h"
#include "framework/analytics/sdk/TAConfig.h"
#include "framework/core/crypto/Crypter.h"
#include "framework/core/events/ConcurrentQueue.h"
#include "framework/core/logger/LogWriter.h"
#include "platform/scene/Scene.h"

namespace TGAnalytics::SDK {

class IBuffer {
 public:
  virtual ~IBuffer() = default;
  virtual void Send(std::shared_ptr<Event> event) = 0;
  virtual void Persist() = 0;
  virtual void KickQueue() = 0;
  virtual void DestroyBuffer() = 0;
  virtual bool HasPendingEvents() = 0;
  // The application went to the background or came back. No frame runs while
  // it is away, and the process may be killed there.
  virtual void SetPaused(bool /*paused*/) {}

  // What the host shows: events held, events the back end took, events dropped at the cap.
  virtual size_t queuedCount() = 0;
  virtual uint64_t sentCount() const = 0;
  virtual uint64_t droppedCount() const = 0;
};

class AbstractBuffer : public IBuffer, public std::enable_shared_from_this<AbstractBuffer> {
 public:
  const std::filesystem::path& filename() const { return m_filename; }
  uint64_t sentCount() const override { return sent_.load(); }
  uint64_t droppedCount() const override { return dropped_.load(); }

 protected:
  // Throws std::invalid_argument when the key or IV setting cannot be read.
  AbstractBuffer(const std::string& fileName, std::shared_ptr<TAConfig> config, Platform::Ref<SceneAdapter> adapter,
                 const char* category);

  // An event and its encrypted JSON line.
  struct Held {
    std::shared_ptr<Event> event;
    std::string line;
  };
  // What one write does to the file: replace it whole, or append lines.
  struct FileWrite {
    bool replace = false;
    std::string lines;
    bool empty() const { return !replace && lines.empty(); }
  };

  // Callers hold the lock that guards m_buffer (or are the only thread).
  // Reads the file, and rewrites it when it did not match what was kept.
  void LoadFromFileLocked();
  // The event's JSON line, encrypted (empty, with a warning, when it cannot be).
  std::string Encode(const Event& event) const;
  void AddLocked(Held held);
  // The first event changed after it was written: its line is made again.
  void ReencodeHeadLocked();
  // What the file lacks now, marked as written. `closing` also sheds the lines
  // of events dropped at the cap.
  FileWrite TakeWriteLocked(bool closing);
  // False, with a warning, when the write failed; the caller then marks the
  // file for a whole rewrite under the lock.
  [[nodiscard]] bool WriteFile(const FileWrite& write);
  void WriteFailedLocked() { rewrite_ = true; }
  // Drops the oldest events past the cap, never the one being uploaded.
  void ApplyCapLocked();
  // Removes the uploaded event when it is still first.
  void RemoveHeadLocked();
  bool CanUpload() const;
  // Whether the event at `index` already stands in the file.
  bool WrittenLocked(size_t index) const { return index + unwritten_ < m_buffer.size(); }

  std::filesystem::path m_filename;
  std::deque<Held> m_buffer;
  std::shared_ptr<Event> uploading_;
  std::shared_ptr<TAConfig> m_config;
  Platform::Ref<SceneAdapter> m_adapter;
  TarvellGames::Framework::Logger::LogWriter logger;
  Crypter crypter_;
  size_t maxEvents_;
  std::atomic<uint64_t> sent_{0};
  std::atomic<uint64_t> dropped_{0};
  // The file holds, in order: staleLines_ lines of events the cap dropped,
  // then the events of m_buffer but its newest unwritten_ ones; unless
  // rewrite_ says it no longer matches.
  size_t unwritten_ = 0;
  size_t staleLines_ = 0;
  bool rewrite_ = false;
};

class BufferSync : public AbstractBuffer {
 public:
  static std::shared_ptr<BufferSync> Create(const std::string& fileName, std::shared_ptr<TAConfig> config,
                                            Platform::Ref<SceneAdapter> adapter);

  void Send(std::shared_ptr<Event> event) override;
  void Persist() override;
  void KickQueue() override { SendFirstInQueue(); }
  // Sheds the lines of events dropped at the cap.
  void DestroyBuffer() override;
  bool HasPendingEvents() override { return !m_buffer.empty(); }
  size_t queuedCount() override { return m_buffer.size(); }

  const std::string& isSDKOnline() const { return isSDKOnline_; }

 protected:
  BufferSync(const std::string& fileName, std::shared_ptr<TAConfig> config, Platform::Ref<SceneAdapter> adapter);

 private:
  void SendFirstInQueue();
  void OnSuccess();
  void OnFailure();

  bool m_isInProgress = false;
  std::string isSDKOnline_ = TAConfig::ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_ONLINE;
};

class BufferAsync : public AbstractBuffer {
 public:
  enum class BufferTaskType : int32_t { ADD = 0, REMOVE_HEAD = 1, PERSIST = 2, SEND = 3 };
  struct BufferTask {
    BufferTaskType type;
    std::shared_ptr<Event> taskEvent;
  };

  static std::shared_ptr<BufferAsync> Create(const std::string& fileName, std::shared_ptr<TAConfig> config,
                                             Platform::Ref<SceneAdapter> adapter);
  ~BufferAsync() override;

  void Send(std::shared_ptr<Event> event) override;
  void Persist() override;
  void KickQueue() override;
  void DestroyBuffer() override;
  bool HasPendingEvents() override;
  void SetPaused(bool paused) override;
  // Counted as the worker will have them once it took every event handed to
  // it so far (not as far as it got now), so that they follow the game's
  // frames alone.
  size_t queuedCount() override;
  uint64_t droppedCount() const override;

  // Tasks handled by the worker so far (tests and the benchmark read it).
  uint64_t processedTasks() const { return processed_.load(); }
  size_t waitingTaskCount();

 protected:
  BufferAsync(const std::string& fileName, std::shared_ptr<TAConfig> config, Platform::Ref<SceneAdapter> adapter);

 private:
  void Begin();
  void StopWorker();
  void Enqueue(BufferTask task);
  void MoveWaitingTasksLocked();
  void RunWorker();
  // Applies one task; false when there was none to take.
  bool ProcessNextTaskLocked(std::unique_lock<std::mutex>& lock, bool destroying);
  void SendFirstInQueue();
  void OnSuccess();
  void OnFailure();
  static Platform::Task SendTask(std::weak_ptr<AbstractBuffer> buffer);
  void SendStep();

  using TaskQueue = TarvellGames::Framework::Collections::Concurrent::ConcurrentQueue<BufferTask>;
  // Each queue has its own lock; the worker takes from them under syncLock too,
  // so a task seen in a queue is still there when it is taken.
  TaskQueue taskQueue;
  TaskQueue waitTaskQueue;
  TaskQueue priorityTaskQueue;
  std::jthread taskQueueThread;
  mutable std::mutex syncLock;
  std::condition_variable wake_;
  // Under syncLock: events handed over that the worker has not added yet, and
  // uploaded events it has not taken off yet.
  size_t pendingAdds_ = 0;
  size_t pendingRemoves_ = 0;
  std::atomic<bool> m_queueRunning{false};
  std::atomic<bool> m_isInProgress{false};
  std::atomic<bool> m_processSendEvent{false};
  std::atomic<bool> m_isWriteFileInProgress{false};
  std::atomic<bool> destroyed_{false};
  bool paused_ = false;  // under syncLock
  std::atomic<uint64_t> processed_{0};
  Platform::TaskHandle sendTask_;
};

}  // namespace TGAnalytics::SDK
