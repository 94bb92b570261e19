/*
 * Keeps the play state: a repeated Play still counts, and Stop leaves the count alone.
 */
#include "platform/graphics/ParticleSystem.h"

namespace Platform {

void ParticleSystem::Play() {
  playing_ = true;
  ++playCount_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

}  // namespace Platform
