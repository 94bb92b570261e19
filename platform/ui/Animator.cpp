/*
 * Plays and trigger calls update a lookup of the present state and append to a log that keeps
 * repeats; the getters read the lookups.
 */
#include "platform/ui/Animator.h"

namespace Platform {

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  // Clamped before both stores, so they agree: layer -1, time -1 becomes layer 0, time 0.
  PlayedState p{stateName, layer < 0 ? 0 : layer, normalizedTime < 0.0f ? 0.0f : normalizedTime};
  played_.push_back(p);
  current_[p.layer] = p;
}

void Animator::SetTrigger(const std::string& name) {
  triggers_.insert(name);
  triggerCalls_.push_back({name, true});
}

void Animator::ResetTrigger(const std::string& name) {
  triggers_.erase(name);
  triggerCalls_.push_back({name, false});
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

std::string Animator::CurrentState(int layer) const {
  // Play stores no layer below 0, so asking for -1 finds nothing.
  auto it = current_.find(layer);
  return it == current_.end() ? std::string() : it->second.state;
}

float Animator::CurrentNormalizedTime(int layer) const {
  auto it = current_.find(layer);
  return it == current_.end() ? 0.0f : it->second.normalizedTime;
}

}  // namespace Platform
