/*
 * Draws animal pens and buildings from their entity data: construction or finished look, ready
 * products, progress and countdown texts. Both views borrow objects from the object pool, the pen
 * its animals and the building its art, and hand them back when they are replaced or the view is
 * reset. UpdateVisual does the full redraw, while UpdateTimer can refresh the time alone. Ready
 * icons pulse in loops that restart themselves from tween callbacks, so the redraws must stop or
 * guard them. Sorting orders are offsets from the base of the board row.
 */
#include "game/presentation/board/PenAndBuildingViews.h"

#include "game/presentation/menus/Widgets.h"
#include "game/presentation/ui/UiFormats.h"
#include "game/simulation/rules/AnimalUtils.h"
#include "game/simulation/rules/BuildingUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/visuals/ObjectPool.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

namespace {
void SetActive(Platform::GameObject* o, bool value) {
  if (o) o->SetActive(value);
}
void SetActive(Platform::SpriteRenderer* r, bool value) {
  if (r) r->gameObject().SetActive(value);
}
void Order(Platform::SpriteRenderer* r, int order) {
  if (r) r->sortingOrder = order;
}
std::string TimeText(double seconds) { return UiFormats::FormatTime(UiFormats::SecondsToTimeSpan(seconds)); }

// The ready icon pulses 1.025 <-> 0.975 while `again` holds when a leg ends.
void Pulse(Platform::GameObject& icon, std::function<bool()> again, std::function<void()> next) {
  auto ref = icon.ref();
  Platform::Tweens::Scale(icon, 1.025f, 0.5f).OnComplete([ref, again, next] {
    if (!ref) return;
    Platform::Tweens::Scale(*ref.get(), 0.975f, 0.5f).OnComplete([again, next] {
      // The condition is asked only here, at the end of a full round, so a pulse that is no longer
      // wanted may run on for up to a second unless its tween is killed.
      if (again()) next();
    });
  });
}
}  // namespace

// ---- AnimalViewController ----

AnimalViewController::AnimalViewController() {
  // The same five places serve all levels. Slots 2 and 4 have a negative x scale, which mirrors
  // their animals, and SetSortingOrder reads that sign again when it puts them to sleep.
  const std::array<Platform::Vector3, kSlots> positions = {
      Platform::Vector3(0.029f, -0.353f, 0), Platform::Vector3(-0.951f, 0.547f, 0), Platform::Vector3(1.124f, 0.602f, 0),
      Platform::Vector3(-0.959f, -1.356f, 0), Platform::Vector3(1.09f, -1.309f, 0)};
  const std::array<Platform::Vector3, kSlots> scales = {
      Platform::Vector3(0.8f, 0.8f, 0), Platform::Vector3(0.8f, 0.8f, 0), Platform::Vector3(-0.8f, 0.8f, 0),
      Platform::Vector3(0.8f, 0.8f, 0), Platform::Vector3(-0.8f, 0.8f, 0)};
  for (int level = 0; level < kLevels; ++level) {
    AnimalPositions[static_cast<size_t>(level)] = positions;
    AnimalScales[static_cast<size_t>(level)] = scales;
  }
}

void AnimalViewController::Show(bool animated) {
  ViewController::Show(animated);
  UpdateVisual();
  SetSortingOrder();
  SetActiveColor(true);
  const Entity e = entity();
  // The look is chosen last, from the same flag that UpdateVisual tests. A pen without data gets
  // the finished look.
  if (e.valid() && e.hasAnimal() && e.animal().data && e.animal().data->isUnderConstruction) UnderConstruction();
  else Ready();
}

void AnimalViewController::Reset() {
  ViewController::Reset();
  SetActiveColor(true);
}

void AnimalViewController::UpdateVisual() {
  const Entity e = entity();
  if (!e.valid() || !e.hasAnimal() || !e.animal().data) return;
  const auto& data = *e.animal().data;
  if (data.isUnderConstruction) {
    UpdateTimer();
    // A pen under construction shows only its countdown, so no animals are taken from the pool for
    // it.
    return;
  }
  if (const auto* fence = AnimalVisualFactory::Instance().GetFence(data.id)) {
    if (fenceBase) fenceBase->sprite = SpriteNamed(fence->penBase);
    if (fenceFront) fenceFront->sprite = SpriteNamed(fence->penFront);
  }
  ShowAnimals(data);
  try {
    const auto& config = AnimalUtils::GetAnimalConfig(data.id);
    if (readyProduct) readyProduct->sprite = ProductVisualFactory::Instance().GetProductImage(config.productId);
    if (data.productAmount <= 0) {
      SetActive(readyContainer, false);
      // Hiding the icon is not enough: the pulse calls AnimateReadyIcon again, which would switch
      // it back on.
      if (readyContainer) Platform::Tweens::Kill(*readyContainer);
    } else {
      AnimateReadyIcon();
    }
    const int capacity = RuleSupport::LevelEntry(config.capacity, data.level, "capacity of " + data.id);
    // The particles follow how full the pen is, so 2 products at a capacity of 8 give 0.25. A
    // capacity of 0 gives 0 instead of a division by zero.
    TuneParticle(readyParticle, capacity > 0 ? static_cast<float>(data.productAmount) / static_cast<float>(capacity) : 0.0f);
  } catch (const ConfigurationError& error) {
    Platform::Console::LogError(std::string("AnimalViewController: ") + error.what());
  }
}

// Swaps all animals for ones of the current level. The slots give theirs back in a first pass
// before any is taken in the second.
void AnimalViewController::ShowAnimals(const AnimalGridData& data) {
  for (size_t i = 0; i < animalTransforms.size(); ++i) {
    auto* slot = animalTransforms[i];
    if (!slot) continue;
    // The level is also the number of visible animals: level 3 shows slots 0 to 2. The other slots
    // are filled as well but stay inactive.
    slot->SetActive(static_cast<int>(i) < data.level);
    // The first child is taken to be the pooled animal, so nothing else may be placed under a slot
    // ahead of it.
    if (slot->childCount() > 0) ObjectPool::GetInstance().ReturnObject(slot->child(0));
  }
  for (size_t i = 0; i < animalTransforms.size() && i < static_cast<size_t>(kSlots); ++i)
    GetAnimal(animalTransforms[i], data, static_cast<int>(i));
  SetSortingOrder();
}

void AnimalViewController::GetAnimal(Platform::GameObject* slot, const AnimalGridData& data, int i) {
  if (!slot || i < 0 || i >= kSlots) return;
  Platform::GameObject* animal = nullptr;
  try {
    // The pool's key is the id followed directly by the level, so an id of "cow" at level 2 asks
    // for "cow2". If the pool has no such key, the error is logged and the slot stays empty.
    animal = ObjectPool::GetInstance().GetObject(data.id + std::to_string(data.level));
  } catch (const std::out_of_range& error) {
    Platform::Console::LogError(std::string("AnimalViewController: ") + error.what());
    return;
  }
  if (!animal) return;
  // The tables hold levels 1 to 5.
  const size_t level = static_cast<size_t>(std::clamp(data.level, 1, kLevels) - 1);
  slot->transform().setLocalScale(AnimalScales[level][static_cast<size_t>(i)]);
  slot->transform().setLocalPosition(AnimalPositions[level][static_cast<size_t>(i)]);
  animal->SetParent(slot, false);
  animal->transform().setLocalPosition(Platform::Vector3::zero());
  // A pooled animal may still carry the transform of its last use. Resetting it leaves size and
  // mirroring to the slot alone.
  animal->transform().setLocalScale(Platform::Vector3::one());
  animal->SetActive(true);
}

void AnimalViewController::SetSortingOrder() {
  int base = 0;
  if (!RowBase(base)) return;
  // With a base of 100 the back fence gets 101, the construction text 102, the front fence 107 and
  // the product 108, so the product is drawn over its icon and the front fence over the back one.
  Order(fenceBase, base + 1);
  Order(constructionImage, base + 1);
  if (constructionProgressText) constructionProgressText->sortingOrder = base + 2;
  Order(fenceFront, base + 7);
  if (readyContainer)
    if (auto* icon = readyContainer->GetComponent<Platform::SpriteRenderer>()) icon->sortingOrder = base + 7;
  Order(readyProduct, base + 8);
  // The animals' layers and poses are set only while their container is showing.
  if (!animalContainer || !animalContainer->activeSelf()) return;
  const Entity e = entity();
  const bool active = e.valid() && e.hasAnimal() && e.animal().data && e.animal().data->isActive;
  for (auto* slot : animalTransforms) {
    if (!slot || slot->childCount() == 0) continue;
    auto* layers = slot->child(0)->GetComponent<AnimalLayerController>();
    if (!layers) continue;
    layers->SetSortingLayer(base);
    if (active) layers->Idle();
    else layers->Sleep(slot->transform().localScale().x < 0.0f);
  }
}

void AnimalViewController::UnderConstruction() {
  SetActive(fenceBase, false);
  SetActive(fenceFront, false);
  SetActive(constructionImage, true);
  SetActive(constructionProgressContainer, true);
  SetActive(animalContainer, false);
}

// The exact reverse of UnderConstruction, so a part added to one must be added to the other.
// UpdateVisual does not switch these parts, so a pen whose construction ends needs this call or a
// new Show.
void AnimalViewController::Ready() {
  SetActive(fenceBase, true);
  SetActive(fenceFront, true);
  SetActive(constructionImage, false);
  SetActive(constructionProgressContainer, false);
  SetActive(animalContainer, true);
}

void AnimalViewController::UpdateTimer() {
  const Entity e = entity();
  if (!e.valid() || !e.hasAnimal() || !e.animal().data || !e.animal().data->isUnderConstruction) return;
  const auto& data = *e.animal().data;
  try {
    // The timer counts up, so with a constructionTime of 300 and a timer of 120 the text shows 180
    // seconds.
    const double left = AnimalUtils::GetAnimalConfig(data.id).constructionTime - static_cast<double>(data.generalTimer);
    if (constructionProgressText) constructionProgressText->text = TimeText(left);
  } catch (const ConfigurationError& error) {
    Platform::Console::LogError(std::string("AnimalViewController: ") + error.what());
  }
}

void AnimalViewController::AnimateReadyIcon() {
  if (!readyContainer) return;
  readyContainer->SetActive(true);
  // Redraws call this whenever products are waiting. Leaving a running tween alone keeps the pulse
  // smooth and prevents a second loop.
  if (Platform::Tweens::IsTweening(*readyContainer)) return;
  auto self = ref<AnimalViewController>();
  // The condition always holds, so this loop ends only when the tween is killed or the view is
  // gone.
  Pulse(*readyContainer, [] { return true; }, [self] {
    if (auto* v = self.get()) v->AnimateReadyIcon();
  });
}

void AnimalViewController::SetActiveColor(bool value) {
  for (auto* r : gameObject().GetComponentsInChildren<Platform::SpriteRenderer>(false))
    r->color = value ? kWhite : disabledColor;
}

// ---- BuildingViewController ----

void BuildingViewController::Awake() {
  for (auto* r : gameObject().GetComponentsInChildren<Platform::SpriteRenderer>(true)) baseSortingOrders[r] = r->sortingOrder;
  for (auto* t : gameObject().GetComponentsInChildren<Platform::WorldText>(true)) baseTextSortingOrders[t] = t->sortingOrder;
}

// Finds the first component on the borrowed art that can animate a building. The result is null
// when there is no art or it has no such component, so callers test it.
IBuildingAnimationController* BuildingViewController::art() const {
  auto* go = art_.get();
  if (!go) return nullptr;
  for (const auto& c : go->components())
    if (auto* a = dynamic_cast<IBuildingAnimationController*>(c.get())) return a;
  return nullptr;
}

void BuildingViewController::Show(bool animated) {
  ViewController::Show(animated);
  const Entity e = entity();
  // Art is fetched only while none is held, so repeated Shows do not take a second object from the
  // pool. Reset has to run before the view can show a different building's art.
  if (visual && e.valid() && e.hasBuilding() && e.building().data && !art_) {
    try {
      if (auto* go = ObjectPool::GetInstance().GetObject(e.building().data->id)) {
        go->SetParent(&visual->gameObject(), false);
        go->transform().setLocalPosition(Platform::Vector3::zero());
        go->SetAsFirstSibling();
        art_ = go->ref();
      }
    } catch (const std::out_of_range& error) {
      Platform::Console::LogError(std::string("BuildingViewController: ") + error.what());
    }
  }
  // Must follow the attaching of the art, whose layers are set here too.
  SetSortingOrder();
  UpdateVisual();
  SetActiveColor(true);
}

void BuildingViewController::Reset() {
  ViewController::Reset();
  SetActiveColor(true);
  // An empty status matches none of the states, so the next redraw is sure to start the right
  // animation.
  animationStatus.clear();
  // The art is calmed while it is still held, since art() finds nothing once the reference is
  // cleared, and it goes back to the pool idle.
  if (auto* a = art()) a->Idle();
  if (visual) {
    visual->color = kWhite;
    visual->transform().setLocalScale(Platform::Vector3::one());
  }
  if (auto* go = art_.get()) ObjectPool::GetInstance().ReturnObject(go);
  art_.reset();
}

void BuildingViewController::UpdateVisual() {
  const Entity e = entity();
  if (!e.valid() || !e.hasBuilding() || !e.building().data) return;
  const auto& data = *e.building().data;
  auto* artObject = art_.get();
  if (data.isUnderConstruction) {
    SetActive(artObject, false);
    if (visual) {
      Platform::Tweens::Kill(visual->gameObject());
      visual->sprite = BuildingVisualFactory::Instance().GetBuildingSprite("underconstruction", 1);
    }
    SetActive(progressContainer, false);
    SetActive(constructionProgressContainer, true);
    SetActive(readyContainer, false);
  } else {
    SetActive(constructionProgressContainer, false);
    SetActive(artObject, true);
    if (visual) visual->color = Platform::Color(0, 0, 0, 0);
    auto* a = art();
    // The art takes in the entity's data before any animation below is started on it.
    if (a) a->UpdateVisual(e);
    auto showReadyProduct = [&] {
      // A recipe may have several outputs, but only the first one is pictured.
      if (readyProduct && data.readyRecipe && !data.readyRecipe->outputId.empty())
        readyProduct->sprite = ProductVisualFactory::Instance().GetProductImage(data.readyRecipe->outputId.front());
    };
    auto hideIcon = [&] {
      SetActive(readyContainer, false);
      if (readyContainer) Platform::Tweens::Kill(*readyContainer);
    };
    auto calmVisual = [&] {
      if (!visual) return;
      Platform::Tweens::Kill(visual->gameObject());
      visual->transform().setLocalScale(Platform::Vector3::one());
    };
    // An active recipe takes precedence over waiting products, so a building that has 2 ready and
    // is still working counts as crafting and shows the icon as well.
    if (data.activeRecipe) {
      if (data.readyAmount < 1) {
        hideIcon();
      } else {
        SetActive(readyContainer, true);
        showReadyProduct();
      }
      // The art is told only when the state changes. Without the status check, each redraw would
      // start the animation over.
      if (animationStatus != "crafting") {
        if (a) a->Crafting();
        if (visual) Platform::Tweens::Kill(visual->gameObject());
        animationStatus = "crafting";
      }
    } else if (data.readyAmount == 0) {
      hideIcon();
      if (animationStatus != "idle") {
        if (a) a->Idle();
        animationStatus = "idle";
      }
      calmVisual();
    } else {
      if (animationStatus != "ready") {
        SetActive(readyContainer, true);
        showReadyProduct();
        if (a) a->Ready();
        // The building's AnimateReadyIcon does not look for a running tween, so an earlier pulse
        // has to be killed first or two loops would scale the icon.
        if (readyContainer) Platform::Tweens::Kill(*readyContainer);
        // Set before the pulse starts, because the pulse goes on only while the status is "ready".
        animationStatus = "ready";
        AnimateReadyIcon();
      }
      // An idle building has nothing under way: the ratio is 1 once anything waits.
      const int total = data.readyAmount + data.activeAmount;
      TuneParticle(readyParticle, total > 0 ? static_cast<float>(data.readyAmount) / static_cast<float>(total) : 0.0f);
      calmVisual();
    }
  }
  // Runs for both looks: it writes the construction countdown, or decides whether the progress bar
  // is shown at all.
  UpdateTimer();
}

void BuildingViewController::UpdateTimer() {
  const Entity e = entity();
  if (!e.valid() || !e.hasBuilding() || !e.building().data) return;
  const auto& data = *e.building().data;
  try {
    if (data.isUnderConstruction) {
      const double left = BuildingUtils::GetBuildingConfig(data.id).constructionTime - static_cast<double>(data.timer);
      if (constructionProgressText) constructionProgressText->text = TimeText(left);
      return;
    }
  } catch (const ConfigurationError& error) {
    Platform::Console::LogError(std::string("BuildingViewController: ") + error.what());
    // Without a configuration the remaining time is unknown, so the old text stays.
    return;
  }
  if (!data.activeRecipe) {
    SetActive(progressContainer, false);
    return;
  }
  SetActive(progressContainer, true);
  const auto& recipe = *data.activeRecipe;
  const double n = recipe.outputAmount.empty() ? 0.0 : recipe.outputAmount.front();
  const double t = recipe.requiredTime;
  // The timer covers the current unit only, and finished units are added from the count still to
  // be made. With 60 seconds a unit, 4 units, 3 still active and a timer of 20, elapsed is 20 + 60
  // * 1 = 80 of 240, so the bar stands at a third and the text shows 160 seconds.
  const double elapsed = static_cast<double>(data.timer) + t * (n - data.activeAmount);
  const double total = t * n;
  // A recipe without output amounts has a total of 0 and shows an empty bar.
  if (progress) progress->SetValue(total > 0 ? static_cast<float>(elapsed / total) : 0.0f);
  if (progressText) progressText->text = TimeText(total - elapsed);
}

void BuildingViewController::SetSortingOrder() {
  int base = 0;
  if (!RowBase(base)) return;
  for (auto* r : gameObject().GetComponentsInChildren<Platform::SpriteRenderer>(true)) {
    auto it = baseSortingOrders.find(r);
    // A part stored with order 3 gets 44 on a row with base 40. Parts that were not there in
    // Awake, such as the borrowed art, are not in the table and are skipped.
    if (it != baseSortingOrders.end()) r->sortingOrder = base + it->second + 1;
  }
  for (auto* t : gameObject().GetComponentsInChildren<Platform::WorldText>(true)) {
    auto it = baseTextSortingOrders.find(t);
    if (it != baseTextSortingOrders.end()) t->sortingOrder = base + it->second + 1;
  }
  // The art arranges its own layers from the base it is given.
  if (auto* a = art()) a->SetSortinglayer(base + 1);
}

void BuildingViewController::AnimateReadyIcon() {
  if (!readyContainer) return;
  auto self = ref<BuildingViewController>();
  // When the building leaves the "ready" state, the pulse finishes its round and is not started
  // again. A view that is gone ends it as well.
  Pulse(*readyContainer, [self] {
    auto* v = self.get();
    return v && v->animationStatus == "ready";
  }, [self] {
    if (auto* v = self.get()) v->AnimateReadyIcon();
  });
}

void BuildingViewController::SetActiveColor(bool value) {
  const Platform::Color c = value ? kWhite : disabledColor;
  if (visual) visual->color = c;
  // The search covers the children too, so the borrowed art is tinted along with the building's
  // own parts.
  for (auto* r : gameObject().GetComponentsInChildren<Platform::SpriteRenderer>(false)) r->color = c;
}

}  // namespace TarvellGames::Sowmere
