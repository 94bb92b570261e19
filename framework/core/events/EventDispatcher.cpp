/*
 * Keeps one process-wide table from event name to an ordered list of shared listener records,
 * guarded by one mutex. Adding appends a record; removing flags it and takes it out of its list. A
 * dispatch copies the list under the lock and runs the callbacks with the lock released, so a
 * callback can subscribe, unsubscribe or dispatch again without deadlock. The removed flag on the
 * shared record tells a dispatch under way that an entry in its copy has gone.
 */
#include "framework/core/events/EventDispatcher.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/Random.h"

namespace TarvellGames::Framework::Core::EventSystem {

namespace {

struct Record {
  EventLisenerData data;
  bool removed = false;
  bool firing = false;  // a one-shot listener running now: a nested dispatch skips it
};
using RecordList = std::vector<std::shared_ptr<Record>>;

struct DispatcherState {
  std::mutex mutex;
  // A list, once made for a name, stays even when it becomes empty.
  std::unordered_map<std::string, RecordList> eventBinderMap;
};

DispatcherState& State() {
  // Allocated once and never deleted, so a subscription that ends during static destruction at
  // exit still finds a live table and mutex.
  static DispatcherState* state = new DispatcherState();
  return *state;
}

// Removes the record itself (never a twin with an equal callback).
void Unlink(const std::string& eventType, const std::shared_ptr<Record>& record) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  record->removed = true;
  auto it = s.eventBinderMap.find(eventType);
  if (it == s.eventBinderMap.end()) return;
  auto& list = it->second;
  // A callback may already have removed its own record; then no pointer matches and erasing the
  // empty range changes nothing.
  list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

}  // namespace

std::string EventDispatcher::AddEventListener(const std::string& eventType, EventDispatchAction callback,
                                              bool dispatchOnce, const ListenerKey& key) {
  if (eventType.empty() || !callback) return {};
  auto record = std::make_shared<Record>();
  record->data = EventLisenerData(eventType, std::move(callback), Platform::Random::NewGuid(), dispatchOnce, key);
  // Copied before the record is moved into the list, because the local pointer is empty after the
  // push.
  std::string ref = record->data.ListenerRef;
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.eventBinderMap[eventType].push_back(std::move(record));
  return ref;
}

Platform::Subscription EventDispatcher::AddScopedEventListener(const std::string& eventType, EventDispatchAction callback,
                                                     bool dispatchOnce) {
  std::string ref = AddEventListener(eventType, std::move(callback), dispatchOnce);
  if (ref.empty()) return Platform::Subscription();
  // The name and reference are captured by value because the subscription can outlive the
  // arguments. Once a one-shot listener has run, this removal finds nothing and does nothing.
  return Platform::Subscription([eventType, ref] { RemoveEventListener(eventType, ref); });
}

void EventDispatcher::RemoveEventListener(const std::string& eventType, const std::string& listenerRef) {
  if (eventType.empty() || listenerRef.empty()) return;
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.eventBinderMap.find(eventType);
  if (it == s.eventBinderMap.end()) return;
  auto& list = it->second;
  auto r = std::find_if(list.begin(), list.end(), [&](auto& rec) { return rec->data.ListenerRef == listenerRef; });
  if (r == list.end()) return;
  (*r)->removed = true;
  list.erase(r);
}

void EventDispatcher::RemoveEventListener(const std::string& eventType, const ListenerKey& key) {
  if (eventType.empty() || key.IsNull()) return;
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.eventBinderMap.find(eventType);
  if (it == s.eventBinderMap.end()) return;
  auto& list = it->second;
  // Adding does not check for duplicate keys, so two listeners under one key take two calls to
  // remove.
  auto r = std::find_if(list.begin(), list.end(), [&](auto& rec) { return rec->data.Key == key; });
  if (r == list.end()) return;
  (*r)->removed = true;
  list.erase(r);
}

void EventDispatcher::DispatchEvent(const std::string& eventType, const EventPayload* eventPayload) {
  if (eventType.empty()) return;
  RecordList snapshot;
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.eventBinderMap.find(eventType);
    if (it == s.eventBinderMap.end()) return;
    snapshot = it->second;
  }
  // The last added first. The snapshot keeps every record (and its callback)
  // alive while it runs, even when the callback removes it.
  for (auto i = snapshot.size(); i-- > 0;) {
    // With A, B and C added in that order, i runs 2, 1, 0 and calls C, B, A. If C removes A, the
    // flag on A's record is set and A is skipped.
    const auto& record = snapshot[i];
    if (record->removed || !record->data.DispatchCallback) continue;
    if (record->data.DispatchOnce) {
      if (record->firing) continue;
      record->firing = true;
      try {
        record->data.DispatchCallback(record->data.EventType, eventPayload);
      } catch (...) {
        // Without this reset the record would stay listed yet be skipped by later dispatches.
        record->firing = false;
        throw;
      }
      Unlink(eventType, record);
    } else {
      record->data.DispatchCallback(record->data.EventType, eventPayload);
    }
  }
}

int EventDispatcher::EventListenerCountByType(const std::string& eventType) {
  if (eventType.empty()) return 0;
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.eventBinderMap.find(eventType);
  return it == s.eventBinderMap.end() ? 0 : static_cast<int>(it->second.size());
}

void EventDispatcher::ResetForTests() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The flags are set before the lists go because a dispatch under way holds its own copy and
  // would otherwise keep calling the forgotten listeners.
  for (auto& [name, list] : s.eventBinderMap)
    for (auto& r : list) r->removed = true;
  s.eventBinderMap.clear();
}

}  // namespace TarvellGames::Framework::Core::EventSystem
