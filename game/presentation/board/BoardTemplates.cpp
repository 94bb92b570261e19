/*
 * Builds the board's objects in code: Register ties names to builder functions, and a builder adds
 * components and child objects to the object it is given and stores pointers to them in the fields
 * of its view or animation controller. Those raw pointers own nothing, so they are valid only
 * while the children exist. Builders also choose the starting state, such as progress and ready
 * displays that begin switched off. Some sprites are fetched from the catalogues inside the
 * builders, so the catalogues must be usable by the time a template is built.
 */
#include "game/presentation/board/BoardTemplates.h"

#include <string>

#include "game/presentation/board/AnimationControllers.h"
#include "game/presentation/board/BoardViews.h"
#include "game/presentation/board/PenAndBuildingViews.h"
#include "game/presentation/menus/Widgets.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Physics2D.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Animator.h"

namespace TarvellGames::Sowmere {

using Platform::GameObject;

namespace {

// The active flag is set on the child alone; contents added to an inactive container still get
// their own flag, which is on by default.
GameObject& Child(GameObject& parent, const std::string& name, bool active = true) {
  auto& go = GameObject::Create(name, &parent);
  go.SetActive(active);
  return go;
}

Platform::SpriteRenderer* Sprite(GameObject& parent, const std::string& name, int order = 0, bool active = true) {
  auto& r = Child(parent, name, active).AddComponent<Platform::SpriteRenderer>();
  r.sortingOrder = order;
  return &r;
}

Platform::WorldText* Text(GameObject& parent, const std::string& name, int order = 0) {
  auto& t = Child(parent, name).AddComponent<Platform::WorldText>();
  t.sortingOrder = order;
  return &t;
}

// The child has the same name for every caller. It starts inactive by default, as for crops, while
// buildings and pens pass true and keep the particle system itself instead of its object.
Platform::ParticleSystem* Particle(GameObject& parent, float seconds, bool active = false) {
  auto& go = Child(parent, "ReadyParticle", active);
  go.AddComponent<Platform::ParticleSystemRenderer>();
  auto& p = go.AddComponent<Platform::ParticleSystem>();
  p.duration = seconds;
  p.loop = true;
  return &p;
}

// A cell-sized collider, so that a point finds the view's entity.
void Collider(GameObject& go, float w = 1.0f, float h = 1.0f) { go.AddComponent<Platform::BoxCollider2D>().size = {w, h}; }

// Equal colour channels darken without shifting the hue when multiplied into a sprite, and alpha 1
// keeps it opaque.
const Platform::Color kDimmed(0.45f, 0.45f, 0.45f, 1.0f);

void Tile(GameObject& o) {
  auto& v = o.AddComponent<TileViewController>();
  v.visual = Sprite(o, "Visual");
  // Both price displays start hidden by their container; the text inside each is drawn one order
  // above the tile's sprite.
  v.tilePriceInfo = &Child(o, "PriceInfo", false);
  v.tilePriceInfoPriceText = Text(*v.tilePriceInfo, "Price", 1);
  v.tapToBuyInfo = &Child(o, "TapToBuyInfo", false);
  v.tapToBuyInfoPriceText = Text(*v.tapToBuyInfo, "Price", 1);
  Collider(o);
}

// A grid starts out locked: the locked visual is active and the unlocked one is not. Negative
// orders keep both under the tiles, whose sprite starts at 0, with the text at -9 just over its
// ground at -10. Unlike the tile and crop builders, this one adds no collider.
void Grid(GameObject& o) {
  auto& v = o.AddComponent<GridViewController>();
  v.LockedVisual = &Child(o, "LockedVisual");
  Sprite(*v.LockedVisual, "Ground", -10);
  v.lockedText = Text(*v.LockedVisual, "LockedText", -9);
  v.UnlockedVisual = &Child(o, "UnlockedVisual", false);
  Sprite(*v.UnlockedVisual, "Left", -10);
  Sprite(*v.UnlockedVisual, "Right", -10);
}

void Crop(GameObject& o) {
  auto& v = o.AddComponent<CropViewController>();
  v.disabledColor = kDimmed;
  v.visual = Sprite(o, "Visual");
  // The view holds the particle's object rather than the system, which suits switching it on and
  // off as a whole.
  v.readyParticle = &Particle(o, 1.0f)->gameObject();
  Collider(o);
}

void Unidentified(GameObject& o) {
  auto& v = o.AddComponent<UnidentifiedCropViewController>();
  v.disabledColor = kDimmed;
  v.visual = Sprite(o, "Visual");
  Collider(o);
}

void Decoration(GameObject& o) {
  auto& v = o.AddComponent<DecorationViewController>();
  v.disabledColor = kDimmed;
  v.visual = Sprite(o, "Visual");
  Collider(o);
}

void Building(GameObject& o) {
  auto& v = o.AddComponent<BuildingViewController>();
  v.disabledColor = kDimmed;
  v.visual = Sprite(o, "Visual", 0);
  // The progress and the ready icon are drawn over the art, whose layers take
  // the orders 1 to 8 above the row's (the juicery's glass is the highest).
  v.progressContainer = &Child(o, "Progress", false);
  Sprite(*v.progressContainer, "Back", 8);
  auto* bar = Sprite(*v.progressContainer, "Bar", 9);
  // The progress component sits on the same object as the bar's renderer, and the view keeps the
  // component, not the renderer.
  v.progress = &bar->gameObject().AddComponent<SpriteProgress>();
  v.progressText = Text(*v.progressContainer, "Time", 10);
  v.constructionProgressContainer = &Child(o, "Construction", false);
  v.constructionProgressText = Text(*v.constructionProgressContainer, "Time", 4);
  v.readyContainer = &Child(o, "Ready", false);
  // The ready container carries a sprite of its own at 11, so the product at 12 is drawn on top of
  // it.
  v.readyContainer->AddComponent<Platform::SpriteRenderer>().sortingOrder = 11;
  v.readyProduct = Sprite(*v.readyContainer, "Product", 12);
  v.readyParticle = Particle(o, 1.0f, true);
  // The collider is two units on each side, against one for tiles and crops.
  Collider(o, 2.0f, 2.0f);
}

// Builds the pen, not the animals in it. Its sprites and texts are created with order 0 or the
// renderer's default, so the layering between fence, animals and ready icon is not settled here.
void Animal(GameObject& o) {
  auto& v = o.AddComponent<AnimalViewController>();
  v.disabledColor = kDimmed;
  v.fenceBase = Sprite(o, "FenceBase");
  v.constructionImage = Sprite(o, "Construction", 0, false);
  // The construction picture is the same for every pen, so it is set once here and stays hidden at
  // first.
  v.constructionImage->sprite = BuildingVisualFactory::Instance().GetBuildingSprite("underconstruction", 1);
  v.animalContainer = &Child(o, "Animals");
  // Slots are stored in index order, so entry 0 of the list is the object named Slot0. They are
  // empty objects that only provide positions.
  for (int i = 0; i < AnimalViewController::kSlots; ++i)
    v.animalTransforms.push_back(&Child(*v.animalContainer, "Slot" + std::to_string(i)));
  v.constructionProgressContainer = &Child(o, "ConstructionProgress", false);
  v.constructionProgressText = Text(*v.constructionProgressContainer, "Time");
  v.fenceFront = Sprite(o, "FenceFront");
  v.readyContainer = &Child(o, "Ready", false);
  v.readyContainer->AddComponent<Platform::SpriteRenderer>();
  v.readyProduct = Sprite(*v.readyContainer, "Product");
  v.readyParticle = Particle(o, 1.0f, true);
  Collider(o, 2.0f, 2.0f);
}

void Bakery(GameObject& o) {
  // The animator must be on the same object as the controller, because Play looks it up there each
  // time.
  o.AddComponent<Platform::Animator>();
  auto& a = o.AddComponent<BakeryAnimationController>();
  a.ground = Sprite(o, "Ground");
  a.baseImage = Sprite(o, "Base");
  a.body = Sprite(o, "Body");
  a.headshadow = Sprite(o, "HeadShadow");
  a.headb = Sprite(o, "HeadBottom");
  a.heada = Sprite(o, "HeadTop");
  a.smokes = {Sprite(o, "Smoke1"), Sprite(o, "Smoke2")};
  a.smoke = &Child(o, "Smoke").AddComponent<Platform::ParticleSystemRenderer>();
}

void Juicery(GameObject& o) {
  o.AddComponent<Platform::Animator>();
  auto& a = o.AddComponent<JuiceryAnimationController>();
  a.ground = Sprite(o, "Ground");
  a.baseImage = Sprite(o, "Base");
  // The tank and pipe start hidden, but the fruits, bubbles and shadows start active and are
  // switched off only when UpdateVisual finds no recipe.
  a.tank = Sprite(o, "Tank", 0, false);
  a.lines = {Sprite(o, "Line1"), Sprite(o, "Line2")};
  a.shadows = {Sprite(o, "Shadow1"), Sprite(o, "Shadow2")};
  a.fruits = {Sprite(o, "Fruit1"), Sprite(o, "Fruit2")};
  a.bubbles = {Sprite(o, "Bubble1"), Sprite(o, "Bubble2")};
  a.waves = {Sprite(o, "Wave")};
  a.glass = Sprite(o, "Glass");
  a.pipe = Sprite(o, "Pipe", 0, false);
}

// Builds one animal with its layers in the order that SetSortingLayer stacks them, from the shadow
// at base + 2 to the sleep layer at base + 6. Only the body receives a sprite here, chosen by id
// and level; the sleep layer stays hidden until Sleep shows it.
void Animal(GameObject& o, const std::string& id, int level) {
  o.AddComponent<Platform::Animator>();
  auto& a = o.AddComponent<AnimalLayerController>();
  const SpritePtr art = AnimalVisualFactory::Instance().GetPreviewSprite(id, level);
  a.zeroLayer = {Sprite(o, "Shadow")};
  a.firstLayer = {Sprite(o, "Body")};
  a.firstLayer.front()->sprite = art;
  a.secondLayer = {Sprite(o, "Head")};
  a.thirdlayer = {Sprite(o, "Eyes")};
  a.fourthlayer = {Sprite(o, "Sleep", 0, false)};
}

// Unlike the ready particle, an effect has its system on the root object, is set to play on awake
// and leaves looping at its default.
void Effect(GameObject& o, float seconds) {
  o.AddComponent<ViewController>();
  o.AddComponent<Platform::ParticleSystemRenderer>();
  auto& p = o.AddComponent<Platform::ParticleSystem>();
  p.duration = seconds;
  p.playOnAwake = true;
}

void FlyingSeed(GameObject& o) {
  o.AddComponent<ViewController>();
  auto& r = o.AddComponent<Platform::SpriteRenderer>();
  r.sprite = CropVisualFactory::Instance().GetCropImage("unidentified", 1, false);
  r.sortingLayerName = "Foreground";
  // The high order keeps the seed above lower-ordered sprites of the same sorting layer.
  r.sortingOrder = 500;
  Collider(o, 0.8f, 0.8f);
}

}  // namespace

void BoardTemplates::Register() {
  Platform::Templates::Register("Tile", Tile);
  Platform::Templates::Register("Grid", Grid);
  Platform::Templates::Register("Crop", Crop);
  Platform::Templates::Register("UnidentifiedCrop", Unidentified);
  Platform::Templates::Register("Decoration", Decoration);
  Platform::Templates::Register("Building", Building);
  // Two functions are called Animal, so the cast selects the pen builder that takes only the
  // object.
  Platform::Templates::Register("Animal", static_cast<void (*)(GameObject&)>(Animal));
  Platform::Templates::Register("Bakery", Bakery);
  Platform::Templates::Register("Juicery", Juicery);
  // Registers Chicken1 to Chicken5 and Cow1 to Cow5. The number is captured by value because the
  // builders outlive the loop; Cow3, for example, builds a cow with the level 3 preview.
  for (int n = 1; n <= 5; ++n) {
    Platform::Templates::Register("Chicken" + std::to_string(n), [n](GameObject& o) { Animal(o, "chicken", n); });
    Platform::Templates::Register("Cow" + std::to_string(n), [n](GameObject& o) { Animal(o, "cow", n); });
  }
  Platform::Templates::Register("Particles/MergeFX", [](GameObject& o) { Effect(o, 0.6f); });
  Platform::Templates::Register("Particles/HarvestFX", [](GameObject& o) { Effect(o, 1.0f); });
  Platform::Templates::Register("Particles/x2FX", [](GameObject& o) { Effect(o, 1.0f); });
  Platform::Templates::Register("Particles/x4FX", [](GameObject& o) { Effect(o, 1.0f); });
  Platform::Templates::Register("FlyingSeed", FlyingSeed);
  // Unlike the flying seed, the indicator gets neither a view controller nor a collider, and its
  // sorting order keeps the default.
  Platform::Templates::Register("HarvestIndicator", [](GameObject& o) {
    auto& r = o.AddComponent<Platform::SpriteRenderer>();
    r.sortingLayerName = "Foreground";
    r.sprite = UtilVisualFactory::Instance().GetSprite("collectX1");
  });
}

}  // namespace TarvellGames::Sowmere
