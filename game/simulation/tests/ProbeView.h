/*
 * Implements the view interface on a live scene object and turns selected calls into lines of one
 * static log, which tests read through Log or CountOf. A registered template builds the object
 * with its renderer, so a test needs no pointer to the view to see what was asked of it. The log
 * is shared by all instances and nothing here empties it, so a test that counts lines has to clear
 * it first.
 */
#pragma once
// A view component for the view systems' tests: a real scene component that
// the object pool instantiates, recording what the systems ask of it.
#include <string>
#include <vector>

#include "game/simulation/components/GameComponents.h"
#include "game/simulation/components/IViewController.h"
#include "platform/graphics/Graphics.h"
#include "platform/scene/Scene.h"
#include "platform/ecs/EntityLink.h"

namespace RulesTesting {

class ProbeView : public Platform::Component, public TarvellGames::Sowmere::IViewController {
 public:
  // Every call of every probe view, as "<object name>.<call>".
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  static int CountOf(const std::string& line) {
    int n = 0;
    for (const auto& l : Log()) n += l == line;
    return n;
  }

  Platform::GameObject& gameObject() const override { return Platform::Component::gameObject(); }
  Platform::Vector3 position() const override { return transform().localPosition(); }
  void setPosition(const Platform::Vector3& v) override { transform().setLocalPosition(v); }
  Platform::Vector3 scale() const override { return transform().localScale(); }
  void setScale(const Platform::Vector3& v) override { transform().setLocalScale(v); }
  void Show(bool) override {
    gameObject().SetActive(true);
    Add("Show");
  }
  // Leaves no line in the log; the object's active flag is the trace to check.
  void Hide(bool) override { gameObject().SetActive(false); }
  void MoveToSortingLayer(const std::string& layer) override {
    this->layer = layer;
    Add("MoveToSortingLayer " + layer);
  }
  void Reset() override {
    if (auto* link = gameObject().GetComponent<Platform::Ecs::EntityLink>()) link->Unlink();
    Add("Reset");
  }
  // Reuses the link component if there is one. Reset unlinks but does not remove it, so a pooled
  // object that is linked, reset and linked again still carries a single EntityLink.
  void Link(const TarvellGames::Sowmere::Entity& entity, TarvellGames::Sowmere::Pool& pool) override {
    auto* link = gameObject().GetComponent<Platform::Ecs::EntityLink>();
    if (!link) link = &gameObject().AddComponent<Platform::Ecs::EntityLink>();
    link->Link(entity, pool);
  }
  void SetSortingOrder() override { Add("SetSortingOrder"); }
  void SetActiveColor(bool active) override {
    this->active = active;
    Add(active ? "SetActiveColor true" : "SetActiveColor false");
  }

  std::string layer = "Default";
  bool active = true;

 private:
  void Add(const std::string& what) { Log().push_back(gameObject().name() + "." + what); }
};

// Object templates with a probe view (and a particle system of `particleSeconds`).
inline void RegisterProbeTemplate(const std::string& name, float particleSeconds = 0.0f) {
  // The seconds are captured by value because the builder can run after this call has returned.
  Platform::Templates::Register(name, [particleSeconds](Platform::GameObject& o) {
    o.AddComponent<ProbeView>();
    o.AddComponent<Platform::SpriteRenderer>();
    if (particleSeconds > 0.0f) {
      o.AddComponent<Platform::ParticleSystem>().duration = particleSeconds;
      o.AddComponent<Platform::ParticleSystemRenderer>();
    }
  });
}

}  // namespace RulesTesting
