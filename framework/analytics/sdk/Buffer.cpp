#include "framework/analytics/sdk/Buffer.h"

#include <algorithm>

#include "framework/analytics/sdk/HTTPAdapter.h"
#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/core/crypto/LineFiles.h"
#include "framework/core/events/ThreadUtils.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"

namespace TGAnalytics::SDK {

namespace fs = std::filesystem;
using TarvellGames::Framework::Services::Database::EncryptedLineFile;

// ---- shared ----

AbstractBuffer::AbstractBuffer(const std::string& fileName, std::shared_ptr<TAConfig> config,
                               Platform::Ref<SceneAdapter> adapter, const char* category)
    : m_filename(fs::path(Platform::Device::dataPath()) / fileName),
      m_config(std::move(config)),
      m_adapter(std::move(adapter)),
      logger(TarvellGames::Framework::Logger::TGLogger::GetLogWriter(category)),
      crypter_(SdkSettings::MakeCrypter()),
      maxEvents_(SdkSettings::MaxBufferedEvents()) {}

void AbstractBuffer::LoadFromFileLocked() {
  auto read = EncryptedLineFile::ReadAll(m_filename, crypter_);
  size_t unreadable = read.damaged;
  for (size_t i = 0; i < read.lines.size(); ++i) {
    if (auto event = Event::FromJsonText(read.lines[i]))
      m_buffer.push_back({std::move(event), std::move(read.encrypted[i])});
    else
      ++unreadable;
  }
  if (unreadable > 0)
    logger.Critical("Failed to load from buffer: " + std::to_string(unreadable) +
                    " line(s) cannot be read and are left out; the other events are kept");
  unwritten_ = 0;
  staleLines_ = 0;
  ApplyCapLocked();
  // A file with damaged lines, a torn end or events past the cap is written
  // again, so that appends go after whole lines only.
  rewrite_ = unreadable > 0 || read.torn || staleLines_ > 0;
  if (rewrite_ && !WriteFile(TakeWriteLocked(true))) WriteFailedLocked();
}

std::string AbstractBuffer::Encode(const Event& event) const {
  try {
    return crypter_.encrypt(event.ToJsonText());
  } catch (const std::exception& e) {
    logger.Warning(std::string("An event cannot be encrypted and is kept in memory only: ") + e.what());
    return "";
  }
}

void AbstractBuffer::AddLocked(Held held) {
  m_buffer.push_back(std::move(held));
  ++unwritten_;
  ApplyCapLocked();
}

void AbstractBuffer::ReencodeHeadLocked() {
  if (m_buffer.empty()) return;
  m_buffer.front().line = Encode(*m_buffer.front().event);
  if (WrittenLocked(0)) rewrite_ = true;
}

AbstractBuffer::FileWrite AbstractBuffer::TakeWriteLocked(bool closing) {
  FileWrite write;
  // Shed the dropped events' lines once they are a quarter of the cap (and at
  // the end of a run), so the file stays bounded at little cost per event.
  const bool shed = staleLines_ > 0 && (closing || staleLines_ * 4 >= maxEvents_ || m_buffer.empty());
  const size_t from = (rewrite_ || shed) ? 0 : m_buffer.size() - unwritten_;
  write.replace = rewrite_ || shed;
  if (!write.replace && from == m_buffer.size()) return write;
  size_t bytes = 0;
  for (size_t i = from; i < m_buffer.size(); ++i) bytes += m_buffer[i].line.size() + 1;
  write.lines.reserve(bytes);
  for (size_t i = from; i < m_buffer.size(); ++i) {
    if (m_buffer[i].line.empty()) continue;
    write.lines += m_buffer[i].line;
    write.lines += '\n';
  }
  unwritten_ = 0;
  if (write.replace) {
    staleLines_ = 0;
    rewrite_ = false;
  }
  return write;
}

bool AbstractBuffer::WriteFile(const FileWrite& write) {
  if (write.empty()) return true;
  std::string error;
  const bool ok = write.replace ? EncryptedLineFile::ReplaceWithEncrypted(m_filename, write.lines, error)
                                : EncryptedLineFile::AppendEncrypted(m_filename, write.lines, error);
  if (!ok) logger.Warning("The event buffer cannot be written: " + error);
  return ok;
}

void AbstractBuffer::ApplyCapLocked() {
  size_t dropped = 0;
  while (m_buffer.size() > maxEvents_) {
    // The event on its way to the back end stays; the oldest behind it goes.
    const size_t victim = (uploading_ && m_buffer.front().event == uploading_ && m_buffer.size() > 1) ? 1 : 0;
    if (!WrittenLocked(victim))
      --unwritten_;
    else if (victim == 0 && !rewrite_)
      ++staleLines_;  // a load drops the oldest line past the cap just the same
    else
      rewrite_ = true;
    m_buffer.erase(m_buffer.begin() + static_cast<std::ptrdiff_t>(victim));
    ++dropped;
  }
  if (dropped > 0) {
    dropped_ += dropped;
    logger.Warning("The event buffer is full (" + std::to_string(maxEvents_) + " events): " + std::to_string(dropped) +
                   " oldest event(s) dropped");
  }
}

void AbstractBuffer::RemoveHeadLocked() {
  if (!m_buffer.empty() && m_buffer.front().event == uploading_) {
    // Taken by the back end: it must not come back from the file.
    if (WrittenLocked(0))
      rewrite_ = true;
    else
      --unwritten_;
    m_buffer.pop_front();
  }
  uploading_.reset();
}

bool AbstractBuffer::CanUpload() const { return m_config && !m_config->AnalyticsEndpoint().empty(); }

// ---- BufferSync ----

std::shared_ptr<BufferSync> BufferSync::Create(const std::string& fileName, std::shared_ptr<TAConfig> config,
                                               Platform::Ref<SceneAdapter> adapter) {
  std::shared_ptr<BufferSync> buffer(new BufferSync(fileName, std::move(config), std::move(adapter)));
  buffer->SendFirstInQueue();
  return buffer;
}

BufferSync::BufferSync(const std::string& fileName, std::shared_ptr<TAConfig> config,
                       Platform::Ref<SceneAdapter> adapter)
    : AbstractBuffer(fileName, std::move(config), std::move(adapter), "BufferSync") {
  logger.Info("Buffer created");
  LoadFromFileLocked();
}

void BufferSync::Send(std::shared_ptr<Event> event) {
  if (!event) return;
  EventUtils::AddEventCreateClientTimestampToPayload(event.get());
  EventUtils::AddOnlineStatusToPayload(event.get(), isSDKOnline_);
  std::string line = Encode(*event);
  AddLocked({std::move(event), std::move(line)});
  Persist();
  SendFirstInQueue();
}

void BufferSync::Persist() {
  if (!WriteFile(TakeWriteLocked(false))) WriteFailedLocked();
}

void BufferSync::DestroyBuffer() {
  // The buffer's last write: a failure is warned, and nothing writes after it to repair it.
  (void)WriteFile(TakeWriteLocked(true));
}

void BufferSync::SendFirstInQueue() {
  if (m_isInProgress || m_buffer.empty() || !CanUpload()) return;
  m_isInProgress = true;
  uploading_ = m_buffer.front().event;
  std::weak_ptr<AbstractBuffer> self = shared_from_this();
  HTTPAdapter::SendEvent(
      m_adapter.get(), *m_config, *uploading_,
      [self] {
        if (auto b = self.lock()) static_cast<BufferSync*>(b.get())->OnSuccess();
      },
      [self] {
        if (auto b = self.lock()) static_cast<BufferSync*>(b.get())->OnFailure();
      });
}

void BufferSync::OnSuccess() {
  isSDKOnline_ = TAConfig::ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_ONLINE;
  ++sent_;
  RemoveHeadLocked();
  m_isInProgress = false;
  Persist();
  SendFirstInQueue();
}

void BufferSync::OnFailure() {
  isSDKOnline_ = TAConfig::ANALYTICS_EVENT_PAYLOAD_VALUE__CLIENT_OFFLINE;
  if (!m_buffer.empty()) {
    auto& payload = m_buffer.front().event->p;
    const char* key = TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE;
    if (payload && payload->contains(key) && payload->at(key) != "0") {
      payload->insert_or_assign(key, "0");
      ReencodeHeadLocked();
    }
  }
  uploading_.reset();
  m_isInProgress = false;
}

// ---- BufferAsync ----

std::shared_ptr<BufferAsync> BufferAsync::Create(const std::string& fileName, std::shared_ptr<TAConfig> config,
                                                 Platform::Ref<SceneAdapter> adapter) {
  std::shared_ptr<BufferAsync> buffer(new BufferAsync(fileName, std::move(config), std::move(adapter)));
  buffer->Begin();
  return buffer;
}

BufferAsync::BufferAsync(const std::string& fileName, std::shared_ptr<TAConfig> config,
                         Platform::Ref<SceneAdapter> adapter)
    : AbstractBuffer(fileName, std::move(config), std::move(adapter), "BufferAsync") {
  logger.Info("Buffer created...");
  std::lock_guard lock(syncLock);
  LoadFromFileLocked();
}

BufferAsync::~BufferAsync() {
  // A buffer dropped without DestroyBuffer still stops and joins its worker.
  StopWorker();
  if (taskQueueThread.joinable()) taskQueueThread.join();
}

void BufferAsync::StopWorker() {
  {
    std::lock_guard lock(syncLock);
    m_queueRunning = false;
  }
  wake_.notify_all();
  if (taskQueueThread.joinable()) taskQueueThread.join();
}

void BufferAsync::Begin() {
  m_queueRunning = true;
  taskQueueThread = TarvellGames::Framework::Threading::ThreadUtils::runOnThread([this] { RunWorker(); });
  if (auto* adapter = m_adapter.get())
    sendTask_ = adapter->AttachCoroutine(SendTask(std::weak_ptr<AbstractBuffer>(shared_from_this())));
}

void BufferAsync::Enqueue(BufferTask task) {
  {
    std::lock_guard lock(syncLock);
    if (task.type == BufferTaskType::ADD) ++pendingAdds_;
    (m_isInProgress && !paused_ ? waitTaskQueue : taskQueue).Enqueue(std::move(task));
  }
  wake_.notify_one();
}

void BufferAsync::MoveWaitingTasksLocked() {
  while (waitTaskQueue.Count() > 0) taskQueue.Enqueue(waitTaskQueue.Dequeue());
}

void BufferAsync::Send(std::shared_ptr<Event> event) {
  if (!event || destroyed_) return;
  Enqueue({BufferTaskType::ADD, std::move(event)});
  Enqueue({BufferTaskType::PERSIST, nullptr});
  Enqueue({BufferTaskType::SEND, nullptr});
}

void BufferAsync::Persist() {
  if (!destroyed_) Enqueue({BufferTaskType::PERSIST, nullptr});
}

void BufferAsync::KickQueue() {
  if (destroyed_) return;
  bool empty;
  {
    std::lock_guard lock(syncLock);
    empty = m_buffer.empty();
  }
  if (!empty) Enqueue({BufferTaskType::SEND, nullptr});
}

void BufferAsync::RunWorker() {
  std::unique_lock lock(syncLock);
  while (true) {
    // Sleeps until there is a task it may take, or the buffer stops.
    wake_.wait(lock, [this] {
      return !m_queueRunning ||
             (!m_processSendEvent && (priorityTaskQueue.Count() > 0 || taskQueue.Count() > 0));
    });
    if (!m_queueRunning) return;
    ProcessNextTaskLocked(lock, false);
  }
}

bool BufferAsync::ProcessNextTaskLocked(std::unique_lock<std::mutex>& lock, bool destroying) {
  if (m_processSendEvent && !destroying) return false;
  auto& queue = priorityTaskQueue.Count() > 0 ? priorityTaskQueue : taskQueue;
  if (queue.Count() == 0) return false;
  BufferTask task = queue.Dequeue();
  ++processed_;
  switch (task.type) {
    case BufferTaskType::ADD: {
      if (!task.taskEvent) {
        --pendingAdds_;
        break;
      }
      // Only this task holds the event yet: it is written and encrypted
      // outside the lock, once.
      lock.unlock();
      std::string line = Encode(*task.taskEvent);
      lock.lock();
      AddLocked({std::move(task.taskEvent), std::move(line)});
      --pendingAdds_;
      m_processSendEvent = false;
      break;
    }
    case BufferTaskType::REMOVE_HEAD:
      RemoveHeadLocked();
      --pendingRemoves_;
      m_processSendEvent = false;
      break;
    case BufferTaskType::PERSIST:
      m_processSendEvent = false;
      if (!destroying) {
        // What the file lacks is taken under the lock; the file is written outside it.
        const FileWrite write = TakeWriteLocked(false);
        m_isWriteFileInProgress = true;
        lock.unlock();
        const bool ok = WriteFile(write);
        lock.lock();
        if (!ok) WriteFailedLocked();
        m_isWriteFileInProgress = false;
      }
      break;
    case BufferTaskType::SEND:
      // While paused no frame starts an upload: the request would hold back
      // every task behind it. The resume asks again.
      if (!destroying && !paused_) m_processSendEvent = true;
      break;
  }
  return true;
}

Platform::Task BufferAsync::SendTask(std::weak_ptr<AbstractBuffer> buffer) {
  // Between sends the task sleeps: a frame reads the two flags the worker
  // sets, without resuming the task or taking the lock. It wakes in the first
  // frame after the worker asked for a send, as a check every frame would.
  auto due = [buffer] {
    auto live = buffer.lock();
    if (!live) return true;
    const auto* self = static_cast<const BufferAsync*>(live.get());
    return !self->m_queueRunning || self->m_processSendEvent;
  };
  while (true) {
    {
      auto live = buffer.lock();
      if (!live) co_return;
      auto* self = static_cast<BufferAsync*>(live.get());
      if (!self->m_queueRunning) co_return;
      self->SendStep();
    }
    co_await Platform::WaitUntil(due);
  }
}

void BufferAsync::SendStep() {
  {
    // Under the lock, so the worker cannot miss the wake-up between its check and its wait.
    std::lock_guard lock(syncLock);
    if (!m_processSendEvent) return;
    m_processSendEvent = false;
  }
  wake_.notify_one();
  SendFirstInQueue();
}

void BufferAsync::SendFirstInQueue() {
  if (m_isInProgress || destroyed_ || !CanUpload()) return;
  std::shared_ptr<Event> head;
  {
    std::lock_guard lock(syncLock);
    if (m_buffer.empty()) return;
    head = m_buffer.front().event;
    uploading_ = head;
    m_isInProgress = true;
  }
  std::weak_ptr<AbstractBuffer> self = shared_from_this();
  Event copy;
  {
    std::lock_guard lock(syncLock);
    copy = *head;
  }
  HTTPAdapter::SendEvent(
      m_adapter.get(), *m_config, copy,
      [self] {
        if (auto b = self.lock()) static_cast<BufferAsync*>(b.get())->OnSuccess();
      },
      [self] {
        if (auto b = self.lock()) static_cast<BufferAsync*>(b.get())->OnFailure();
      });
}

void BufferAsync::OnSuccess() {
  if (destroyed_) return;
  m_config->SetSDKOnline();
  ++sent_;
  {
    std::lock_guard lock(syncLock);
    m_isInProgress = false;
    m_processSendEvent = false;
    priorityTaskQueue.Enqueue({BufferTaskType::REMOVE_HEAD, nullptr});
    ++pendingRemoves_;
    priorityTaskQueue.Enqueue({BufferTaskType::PERSIST, nullptr});
    MoveWaitingTasksLocked();
    if (!m_buffer.empty()) taskQueue.Enqueue({BufferTaskType::SEND, nullptr});
  }
  wake_.notify_one();
}

void BufferAsync::OnFailure() {
  if (destroyed_) return;
  m_config->SetSDKOffline();
  {
    std::lock_guard lock(syncLock);
    if (!m_buffer.empty() && m_buffer.front().event->p) {
      auto& payload = *m_buffer.front().event->p;
      const char* key = TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE;
      const std::string online = m_config->IsSDKOnline();
      if (!payload.contains(key) || payload.at(key) != online) {
        payload.insert_or_assign(key, online);
        ReencodeHeadLocked();
      }
    }
    uploading_.reset();
    m_isInProgress = false;
    m_processSendEvent = false;
    MoveWaitingTasksLocked();
  }
  wake_.notify_one();
}

void BufferAsync::SetPaused(bool paused) {
  if (destroyed_) return;
  {
    std::lock_guard lock(syncLock);
    if (paused_ == paused) return;
    paused_ = paused;
    if (paused) {
      // What is queued now, and what the game reports of the session that
      // ended, reaches the file while the application is away.
      m_processSendEvent = false;
      MoveWaitingTasksLocked();
    }
  }
  wake_.notify_one();
  if (!paused) KickQueue();
}

bool BufferAsync::HasPendingEvents() {
  std::lock_guard lock(syncLock);
  return taskQueue.Count() > 0 || waitTaskQueue.Count() > 0 || priorityTaskQueue.Count() > 0 || !m_buffer.empty() ||
         m_processSendEvent;
}

// The cap keeps the buffer at maxEvents_ after each add: the events handed over
// past it will be dropped.
size_t BufferAsync::queuedCount() {
  std::lock_guard lock(syncLock);
  const size_t held = std::min(m_buffer.size() + pendingAdds_, std::max(maxEvents_, m_buffer.size()));
  return held - std::min(held, pendingRemoves_);
}

uint64_t BufferAsync::droppedCount() const {
  std::lock_guard lock(syncLock);
  const size_t held = m_buffer.size() + pendingAdds_, kept = std::max(maxEvents_, m_buffer.size());
  return dropped_.load() + (held > kept ? held - kept : 0);
}

size_t BufferAsync::waitingTaskCount() {
  std::lock_guard lock(syncLock);
  return static_cast<size_t>(waitTaskQueue.Count());
}

void BufferAsync::DestroyBuffer() {
  if (destroyed_.exchange(true)) return;
  m_isInProgress = false;
  // The worker is joined before anything else takes tasks.
  StopWorker();
  if (auto* adapter = m_adapter.get()) adapter->StopTask(sendTask_);
  std::unique_lock lock(syncLock);
  MoveWaitingTasksLocked();
  while (ProcessNextTaskLocked(lock, true)) {
  }
  m_processSendEvent = false;
  const FileWrite write = TakeWriteLocked(true);
  lock.unlock();
  (void)WriteFile(write);  // the last write, as in BufferSync::DestroyBuffer
  logger.Info("BufferTaskQueue destroyed after ticks: 0");
}

}  // namespace TGAnalytics::SDK
