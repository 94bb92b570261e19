#include "framework/advertising/AdListeners.h"

#include <algorithm>

namespace TarvellGames::Framework::Advertising {

void AdListeners::Reset() {
  // A firing under way keeps the table it started with.
  lists_ = std::make_shared<std::vector<Lists>>(kAdEventCount);
}

AdListeners::Lists& AdListeners::Of(AdEvent e) {
  const auto i = static_cast<size_t>(e);
  if (i >= lists_->size()) lists_->resize(i + 1);
  return (*lists_)[i];
}

const AdListeners::Lists* AdListeners::Find(AdEvent e) const {
  const auto i = static_cast<size_t>(e);
  return i < lists_->size() ? &(*lists_)[i] : nullptr;
}

void AdListeners::Add(AdEvent e, AdListener callback, bool singleFire) {
  Lists& lists = Of(e);
  if (singleFire) {
    if (dedupe_ && std::any_of(lists.once.begin(), lists.once.end(),
                               [&](const AdListener& l) { return l.SameAs(callback); }))
      return;
    lists.once.push_back(std::move(callback));
    return;
  }
  if (dedupe_ && std::any_of(lists.persistent.begin(), lists.persistent.end(),
                             [&](const auto& s) { return s->listener.SameAs(callback); }))
    return;
  auto slot = std::make_shared<Slot>();
  slot->listener = std::move(callback);
  lists.persistent.push_back(std::move(slot));
}

void AdListeners::Remove(AdEvent e, const AdListener& callback) {
  Lists& lists = Of(e);
  auto it = std::find_if(lists.persistent.begin(), lists.persistent.end(),
                         [&](const auto& s) { return s->listener.SameAs(callback); });
  if (it == lists.persistent.end()) return;
  (*it)->removed = true;
  lists.persistent.erase(it);
}

void AdListeners::Fire(AdEvent e, const AdEventData* data) {
  auto table = lists_;  // stays alive even when a callback resets the listeners
  const auto index = static_cast<size_t>(e);
  if (index >= table->size()) return;
  // What was queued when the firing began, then until the queue is empty, so
  // a callback queued during the firing runs in it too; but one queued during
  // the firing after its key ran (or one without a key, which cannot be told
  // from one that ran) waits for the next event instead of running without end.
  auto& once = (*table)[index].once;
  std::vector<ListenerKey> ran;
  std::deque<AdListener> waiting;
  for (size_t queuedAtStart = once.size(); !once.empty(); queuedAtStart = queuedAtStart > 0 ? queuedAtStart - 1 : 0) {
    AdListener next = std::move(once.front());
    once.pop_front();
    const bool again = queuedAtStart == 0 &&
                       (next.key().IsNull() || std::find(ran.begin(), ran.end(), next.key()) != ran.end());
    if (again) {
      waiting.push_back(std::move(next));
      continue;
    }
    if (!next.key().IsNull()) ran.push_back(next.key());
    next(e, data);
  }
  for (auto& w : waiting) once.push_back(std::move(w));
  const auto snapshot = (*table)[index].persistent;
  for (const auto& slot : snapshot)
    if (!slot->removed && table == lists_) slot->listener(e, data);
}

size_t AdListeners::PersistentCount(AdEvent e) const {
  const Lists* l = Find(e);
  return l ? l->persistent.size() : 0;
}

size_t AdListeners::SingleFireCount(AdEvent e) const {
  const Lists* l = Find(e);
  return l ? l->once.size() : 0;
}

}  // namespace TarvellGames::Framework::Advertising
