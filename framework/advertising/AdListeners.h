#pragma once
// The listener table of an ad adapter: per event a FIFO of single-fire
// callbacks and a list of persistent ones.
//
// Firing runs the single-fire callbacks queued when it began, then those queued
// during the firing, until the event's queue is empty; but one queued during
// the firing whose key already ran in it (or that has no key) waits for the
// next firing, so a callback that queues itself again runs once per event. Then a snapshot of the persistent list: a listener added during
// the firing waits for the next one, a listener removed during the firing is
// not called any more.
#include <deque>
#include <memory>
#include <vector>

#include "framework/advertising/AdTypes.h"

namespace TarvellGames::Framework::Advertising {

class AdListeners {
 public:
  // dedupe: an equal callback (same key) is not registered twice.
  explicit AdListeners(bool dedupe) : dedupe_(dedupe) { Reset(); }

  void Reset();
  void Add(AdEvent e, AdListener callback, bool singleFire);
  // Removes the first persistent registration with the same key.
  void Remove(AdEvent e, const AdListener& callback);
  void Fire(AdEvent e, const AdEventData* data);

  size_t PersistentCount(AdEvent e) const;
  size_t SingleFireCount(AdEvent e) const;

 private:
  struct Slot {
    AdListener listener;
    bool removed = false;
  };
  struct Lists {
    std::vector<std::shared_ptr<Slot>> persistent;
    std::deque<AdListener> once;
  };
  Lists& Of(AdEvent e);
  const Lists* Find(AdEvent e) const;

  bool dedupe_;
  std::shared_ptr<std::vector<Lists>> lists_;
};

}  // namespace TarvellGames::Framework::Advertising
