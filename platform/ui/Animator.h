#pragma once
// An animator, headless: it plays no curves but records every state played
// and every trigger set or reset, and keeps the current state of each layer,
// the triggers that are set and the playback speed.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace Platform {

class Animator : public Component {
 public:
  struct PlayedState {
    std::string state;
    int layer = 0;
    float normalizedTime = 0.0f;
  };
  struct TriggerCall {
    std::string name;
    bool set = true;  // false: reset
  };

  float speed = 1.0f;

  // layer -1 means the first layer; a normalized time below 0 starts from 0.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = -1.0f);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;

  // The state last played on a layer ("" when none), and its start time.
  std::string CurrentState(int layer = 0) const;
  float CurrentNormalizedTime(int layer = 0) const;
  const std::vector<PlayedState>& played() const { return played_; }
  const std::vector<TriggerCall>& triggerCalls() const { return triggerCalls_; }

 private:
  std::vector<PlayedState> played_;
  std::vector<TriggerCall> triggerCalls_;
  std::map<int, PlayedState> current_;
  std::set<std::string> triggers_;
  std::map<std::string, bool> bools_;
};

}  // namespace Platform
