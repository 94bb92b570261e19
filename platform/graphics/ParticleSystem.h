#pragma once
// A particle system plays or stops; what it would emit is not simulated, only
// the parameters a renderer would emit with.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/graphics/Material.h"
#include "platform/scene/Scene.h"

namespace Platform {

class ParticleSystem : public Component {
 public:
  bool playOnAwake = false;
  float duration = 1.0f;  // of the main module, seconds
  bool loop = false;
  float emissionRateOverTime = 10.0f;  // particles per second
  float startSizeMultiplier = 1.0f;
  Color startColor = Color::white();

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return playCount_; }

  void Awake() override;

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

// How a particle system's particles are drawn.
class ParticleSystemRenderer : public Component {
 public:
  std::shared_ptr<Material> material;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

}  // namespace Platform
