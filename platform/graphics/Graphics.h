#pragma once
// The 2D rendering side of the engine, headless, in one include: materials,
// sorting layers, sprite renderers and world texts, particle systems and
// orthographic cameras keep the state a renderer would draw from, so that tests
// and the host can read it.
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/SortingLayer.h"
#include "platform/graphics/SpriteRenderer.h"
