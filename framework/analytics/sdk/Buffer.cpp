#include "framework/analytics/sdk/Buffer.h"

#include "framework/analytics/sdk/HTTPAdapter.h"
#include "framework/analytics/sdk/SdkSettings.h"
#include "framework/core/crypto/LineFiles.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/Console.h"
#include "platform/Device.h"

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
  const auto read = EncryptedLineFile::ReadAll(m_filename, crypter_);
  size_t unreadable = read.damaged;
  for (const auto& line : read.lines) {
    if (auto event = Event::FromJsonText(line))
      m_buffer.push_back(std::move(event));
    else
      ++unreadable;
  }
  if (unreadable > 0)
    logger.Critical("Failed to load from buffer: " + std::to_string(unreadable) +
                    " line(s) cannot be read and are left out; the other events are kept");
  ApplyCapLocked();
}

std::vector<std::string> AbstractBuffer::LinesLocked() const {
  std::vector<std::string> lines;
  lines.reserve(m_buffer.size());
  for (const auto& event : m_buffer) lines.push_back(event->ToJsonText());
  return lines;
}

void AbstractBuffer::WriteLines(const std::vector<std::string>& lines) {
  std::string error;
  if (!EncryptedLineFile::WriteAll(m_filename, lines, crypter_, error))
    logger.Warning("The event buffer cannot be written: " + error);
}

void AbstractBuffer::ApplyCapLocked() {
  size_t dropped = 0;
  while (m_buffer.size() > maxEvents_) {
    // The event on its way to the back end stays; the oldest behind it goes.
    auto victim = (uploading_ && m_buffer.front() == uploading_ && m_buffer.size() > 1) ? m_buffer.begin() + 1
                                                                                         : m_buffer.begin();
    m_buffer.erase(victim);
    ++dropped;
  }
  if (dropped > 0) {
    dropped_ += dropped;
    logger.Warning("The event buffer is full (" + std::to_string(maxEvents_) + " events): " + std::to_string(dropped) +
                   " oldest event(s) dropped");
  }
}

void AbstractBuffer::RemoveHeadLocked() {
  if (!m_buffer.empty() && m_buffer.front() == uploading_) m_buffer.pop_front();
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
  m_buffer.push_back(std::move(event));
  ApplyCapLocked();
  Persist();
  SendFirstInQueue();
}

void BufferSync::Persist() { WriteLines(LinesLocked()); }

void BufferSync::SendFirstInQueue() {
  if (m_isInProgress || m_buffer.empty() || !CanUpload()) return;
  m_isInProgress = true;
  uploading_ = m_buffer.front();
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
  if (!m_buffer.empty() && m_buffer.front()->p &&
      m_buffer.front()->p->contains(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE))
    m_buffer.front()->p->insert_or_assign(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE, "0");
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
  taskQueueThread = std::thread([this] { RunWorker(); });
  if (auto* adapter = m_adapter.get())
    sendTask_ = adapter->AttachCoroutine(SendTask(std::weak_ptr<AbstractBuffer>(shared_from_this())));
}

void BufferAsync::Enqueue(BufferTask task) {
  {
    std::lock_guard lock(syncLock);
    (m_isInProgress ? waitTaskQueue : taskQueue).push_back(std::move(task));
  }
  wake_.notify_one();
}

void BufferAsync::MoveWaitingTasksLocked() {
  while (!waitTaskQueue.empty()) {
    taskQueue.push_back(std::move(waitTaskQueue.front()));
    waitTaskQueue.pop_front();
  }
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
             (!m_processSendEvent && (!priorityTaskQueue.empty() || !taskQueue.empty()));
    });
    if (!m_queueRunning) return;
    ProcessNextTaskLocked(lock, false);
  }
}

bool BufferAsync::ProcessNextTaskLocked(std::unique_lock<std::mutex>& lock, bool destroying) {
  if (m_processSendEvent && !destroying) return false;
  auto& queue = !priorityTaskQueue.empty() ? priorityTaskQueue : taskQueue;
  if (queue.empty()) return false;
  BufferTask task = std::move(queue.front());
  queue.pop_front();
  ++processed_;
  switch (task.type) {
    case BufferTaskType::ADD:
      m_buffer.push_back(std::move(task.taskEvent));
      ApplyCapLocked();
      m_processSendEvent = false;
      break;
    case BufferTaskType::REMOVE_HEAD:
      RemoveHeadLocked();
      m_processSendEvent = false;
      break;
    case BufferTaskType::PERSIST:
      m_processSendEvent = false;
      if (!destroying) {
        // The list is copied under the lock; the file is written outside it.
        const auto lines = LinesLocked();
        m_isWriteFileInProgress = true;
        lock.unlock();
        WriteLines(lines);
        lock.lock();
        m_isWriteFileInProgress = false;
      }
      break;
    case BufferTaskType::SEND:
      if (!destroying) m_processSendEvent = true;
      break;
  }
  return true;
}

Platform::Task BufferAsync::SendTask(std::weak_ptr<AbstractBuffer> buffer) {
  while (true) {
    {
      auto live = buffer.lock();
      if (!live) co_return;
      auto* self = static_cast<BufferAsync*>(live.get());
      if (!self->m_queueRunning) co_return;
      self->SendStep();
    }
    co_await Platform::NextFrame();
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
    head = m_buffer.front();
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
    priorityTaskQueue.push_back({BufferTaskType::REMOVE_HEAD, nullptr});
    priorityTaskQueue.push_back({BufferTaskType::PERSIST, nullptr});
    MoveWaitingTasksLocked();
    if (!m_buffer.empty()) taskQueue.push_back({BufferTaskType::SEND, nullptr});
  }
  wake_.notify_one();
}

void BufferAsync::OnFailure() {
  if (destroyed_) return;
  m_config->SetSDKOffline();
  {
    std::lock_guard lock(syncLock);
    if (!m_buffer.empty() && m_buffer.front()->p)
      m_buffer.front()->p->insert_or_assign(TAConfig::ANALYTICS_EVENT_PAYLOAD_KEY__EVENT_CREATE_IS_CLIENT_ONLINE,
                                            m_config->IsSDKOnline());
    uploading_.reset();
    m_isInProgress = false;
    m_processSendEvent = false;
    MoveWaitingTasksLocked();
  }
  wake_.notify_one();
}

bool BufferAsync::HasPendingEvents() {
  std::lock_guard lock(syncLock);
  return !taskQueue.empty() || !waitTaskQueue.empty() || !priorityTaskQueue.empty() || !m_buffer.empty() ||
         m_processSendEvent;
}

size_t BufferAsync::queuedCount() {
  std::lock_guard lock(syncLock);
  return m_buffer.size();
}

size_t BufferAsync::waitingTaskCount() {
  std::lock_guard lock(syncLock);
  return waitTaskQueue.size();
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
  const auto lines = LinesLocked();
  lock.unlock();
  WriteLines(lines);
  logger.Info("BufferTaskQueue destroyed after ticks: 0");
}

}  // namespace TGAnalytics::SDK
