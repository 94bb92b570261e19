/*
 * Ties the store, session, event buffer and scene object together behind the tracking calls.
 * Construction sets them up in that dependency order and then sends a login, preceded by an
 * install if the store has no record of one. A tracking call picks a session, has EventFactory
 * build the event and passes it to the buffer; attribution goes directly to HTTPAdapter. Pausing
 * ends the session and resuming starts or continues one. Terminate closes everything down, and the
 * Track methods send nothing after it.
 */
#include "framework/analytics/sdk/TAnalytics.h"

#include <filesystem>
#include <vector>

#include "framework/analytics/sdk/HTTPAdapter.h"
#include "framework/core/logger/LogLevel.h"
#include "framework/core/logger/TGLogger.h"
#include "platform/core/Console.h"
#include "platform/device/Device.h"

namespace TGAnalytics::SDK {

namespace fs = std::filesystem;
using TarvellGames::Framework::Logger::LogLevel;

TAnalytics::TAnalytics(TAConfig config)
    : m_mode(config.Mode),
      m_config(std::make_shared<TAConfig>(std::move(config))),
      logger(TarvellGames::Framework::Logger::TGLogger::GetLogWriter("TAnalytics")) {
  if (m_mode == Mode::DEBUG) logger.Info("Initializing Tarvell Analytics in DEBUG mode.");
  m_storage = std::make_shared<DictionaryFile>(FILENAME, "", "");

  if (m_mode == Mode::DEBUG) logger.Info("Initializing scene adapter.");
  auto& object = Platform::GameObject::Create(OBJECT_NAME);
  auto& adapter = object.AddComponent<SceneAdapter>();
  adapter.Configurate(m_mode);
  // Both listeners capture this as a plain pointer, so Terminate must remove them before the
  // object goes away; the destructor sees to that.
  adapter.AddListeners([this](bool paused) { OnApplicationPause(paused); }, [this] { OnApplicationQuit(); });
  m_adapter = adapter.ref<SceneAdapter>();

  if (m_config->bufferType == BufferType::ASYNC)
    m_buffer = BufferAsync::Create(BUFFER_FILENAME, m_config, m_adapter);
  else
    m_buffer = BufferSync::Create(BUFFER_FILENAME, m_config, m_adapter);
  m_buffer->KickQueue();

  // The events below dereference m_session, so the session has to exist first.
  StartSession();
  if (!m_storage->HasKey(IS_INSTALL_SENT)) {
    if (m_mode == Mode::DEBUG) logger.Info("Tracking install.");
    SendEvent(EventFactory::CreateEvent(*m_session, EventType::INSTALL, std::nullopt, "", 0, *m_config));
    // Marked after the event is handed over: a crash in between leads to a second install event at
    // the next start rather than to none. The mark means handed to the buffer, not delivered.
    m_storage->SetBool(IS_INSTALL_SENT, true, true);
  }
  if (m_mode == Mode::DEBUG) logger.Info("Tracking login.");
  SendEvent(EventFactory::CreateEvent(*m_session, EventType::LOGIN, std::nullopt, "", 0, *m_config));
}

TAnalytics::~TAnalytics() {
  // Quit or data deletion may already have terminated this object.
  if (!terminated_) Terminate();
}

void TAnalytics::StartSession() {
  if (m_session) KillSession();
  m_session = std::make_unique<Session>(m_storage);
  m_endedSession.reset();
  logger.Log(LogLevel::Custom, "Creating session", "#ffff00ff");
  // After a resume the index tells whether the session was continued. If index 4 ended, a pause of
  // 200 seconds gives 4 again and no login, while one of 300 seconds gives 5 and a login. An index
  // of -1 means no session has ended yet, and the constructor sends that first login itself.
  if (m_lastIndex != -1 && m_lastIndex != m_session->GetIndex()) {
    logger.Log(LogLevel::Custom, "Session is a new session, tracking new login.", "#ffff00ff");
    SendEvent(EventFactory::CreateEvent(*m_session, EventType::LOGIN, std::nullopt, "", 0, *m_config));
  }
}

void TAnalytics::KillSession() {
  // A quit during a pause comes here with no running session; returning keeps the end time stored
  // at the pause.
  if (!m_session) return;
  m_lastIndex = m_session->GetIndex();
  m_session->EndSession();
  m_storage->Write();
  // Kept for what is tracked while paused (the game's session summary comes
  // after this notice); the next session replaces it.
  m_endedSession = std::move(m_session);
}

const Session* TAnalytics::TrackingSession() const {
  // The running session comes first, then the one ended by a pause; null if there is neither.
  return m_session ? m_session.get() : m_endedSession.get();
}

void TAnalytics::SendEvent(const std::shared_ptr<Event>& event) {
  if (!event || !m_buffer) return;
  // The event carries the user and advertising ids: debug level only.
  logger.Debug("Sending event: " + event->ToJsonText());
  m_buffer->Send(event);
}

void TAnalytics::TrackEvent(const std::string& eventType, const std::optional<TextMap>& parameters) {
  const Session* session = TrackingSession();
  if (analyticsDataDestroyed || terminated_ || !session) return;
  if (m_mode == Mode::DEBUG) logger.Info("Tracking Event.");
  // Missing parameters become an empty map, not an unset one, so the event still gets the payload
  // additions, online status and timestamp.
  SendEvent(EventFactory::CreateEvent(*session, EventType::EVENT, parameters.value_or(TextMap{}), eventType, 0,
                                      *m_config));
}

void TAnalytics::TrackRevenue(int amount, const std::optional<TextMap>& parameters) {
  const Session* session = TrackingSession();
  if (analyticsDataDestroyed || terminated_ || !session) return;
  if (m_mode == Mode::DEBUG) logger.Info("Tracking Revenue.");
  // The name is empty because revenue events carry the amount in its place.
  SendEvent(EventFactory::CreateEvent(*session, EventType::REVENUE, parameters.value_or(TextMap{}), "", amount,
                                      *m_config));
}

// Returns the event to the caller without sending it. It needs just a session, and the one kept by
// KillSession will do, so it also works while paused.
std::shared_ptr<Event> TAnalytics::CreateServerRevenueEvent(int amount, const std::optional<TextMap>& parameters) {
  const Session* session = TrackingSession();
  if (analyticsDataDestroyed || !session) return nullptr;
  if (m_mode == Mode::DEBUG) logger.Info("Creating Server Revenue Event.");
  return EventFactory::CreateEvent(*session, EventType::SERVER_REVENUE, parameters.value_or(TextMap{}), "", amount,
                                   *m_config);
}

void TAnalytics::TrackAttribution(const std::string& attributionId, const std::string& idfa, const std::string&) {
  const Session* session = TrackingSession();
  if (analyticsDataDestroyed || terminated_ || !session) return;
  if (m_mode == Mode::DEBUG) logger.Info("Tracking Attribution.");
  // Sent as an ordinary event, with type code "c" and the name "id_mapping" in its details.
  auto event = EventFactory::CreateEvent(*session, EventType::EVENT,
                                         TextMap{{"adid", attributionId}, {"idfa", idfa}, {"platform", "android"}},
                                         "id_mapping", 0, *m_config);
  logger.Debug("Sending attribution: " + event->ToJsonText());
  if (m_config->AnalyticsEndpoint().empty()) return;  // no back end configured
  const bool debug = m_mode == Mode::DEBUG;
  // The callbacks take copies of the flag and the logger instead of this, as the reply may arrive
  // after this object is gone. The upload bypasses m_buffer, so its outcome is just logged.
  auto log = logger;
  HTTPAdapter::SendAttribution(
      m_adapter.get(), *m_config, *event,
      [debug, log] {
        if (debug) log.Info("Attribution sending results in success.");
      },
      [debug, log] {
        if (debug) log.Info("Attribution sending results in fail.");
      });
}

void TAnalytics::OnApplicationPause(bool paused) {
  // Repeated notices are ignored; a second resume would otherwise end and reopen the running
  // session.
  if (analyticsDataDestroyed || terminated_ || paused == m_isPaused) return;
  if (paused) {
    KillSession();
    if (m_buffer) m_buffer->SetPaused(true);
  } else {
    // The buffer is resumed first because StartSession may send a login through it.
    if (m_buffer) m_buffer->SetPaused(false);
    StartSession();
  }
  m_isPaused = paused;
}

void TAnalytics::OnApplicationQuit() {
  if (!terminated_) Terminate();
}

void TAnalytics::Terminate() {
  // Set before anything is taken down, so that a notice or tracking call arriving meanwhile
  // returns early.
  terminated_ = true;
  // The end time has to be in the store before the write that follows.
  KillSession();
  if (m_storage) m_storage->Write();
  if (m_buffer) m_buffer->DestroyBuffer();
  if (auto* adapter = m_adapter.get()) {
    if (m_mode == Mode::DEBUG) logger.Info("Destroying scene adapter.");
    // Removed before the object is destroyed, so no late notice can call back through the captured
    // pointer.
    adapter->RemoveListeners();
    Platform::GameObject::Destroy(&adapter->gameObject());
  }
  m_adapter = {};
}

void TAnalytics::DestroyAnalyticsData() {
  if (analyticsDataDestroyed) return;
  Platform::Console::Log("------------------------------- delete 004");
  // Terminate writes the store, so it must run before the deletion; the other way round the files
  // would reappear.
  if (!terminated_) Terminate();
  DeleteLocalFiles(true);
  analyticsDataDestroyed = true;
}

void TAnalytics::DeleteLocalFiles(bool logLines) {
  const fs::path folder = Platform::Device::dataPath();
  int number = 5;
  for (const char* name : FILES) {
    // The error_code overloads keep a missing file or folder from throwing, so the remaining names
    // are still processed.
    std::error_code ec;
    const bool exists = fs::exists(folder / name, ec);
    if (logLines)
      Platform::Console::Log("------------------------------- delete 00" + std::to_string(number) + " " +
                             folder.string() + "/" + name + " -- " + (exists ? "True" : "False"));
    fs::remove(folder / name, ec);
    ++number;
  }
  // What a write left beside them (the pending signature, temporary copies).
  std::error_code ec;
  // Paths are collected first and removed after the walk, since it is unspecified whether a
  // directory iterator notices changes made during it. The names match by prefix, dot included:
  // "tarvell_analytics_store.signature.next" is taken, while "tarvell_analytics_store" itself is
  // not.
  std::vector<fs::path> leftovers;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    for (const char* file : {"tarvell_analytics_store.", "tarvell_analytics_buffer."})
      if (name.rfind(file, 0) == 0) leftovers.push_back(entry.path());
  }
  for (const auto& path : leftovers) fs::remove(path, ec);
}

bool TAnalytics::HasPendingEvents() { return m_buffer ? m_buffer->HasPendingEvents() : false; }

std::optional<int64_t> TAnalytics::sessionIndex() const {
  // Reports the running session alone, so it is empty during a pause although tracking still uses
  // the ended one.
  if (!m_session) return std::nullopt;
  return m_session->GetIndex();
}

}  // namespace TGAnalytics::SDK
