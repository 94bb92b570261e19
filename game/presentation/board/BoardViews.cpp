/*
 * Turns the board entities' data into sprites, scales, tints and sorting orders. In the tile,
 * crop, unidentified crop and decoration views, Show lets the base class run first and then
 * redraws from the entity, while Hide puts the sprite's scale back to one so that a pooled object
 * does not carry it into its next use. The redraws return early when the entity, its component or
 * its data is missing, which leaves the last picture in place. Sprites come from the shared visual
 * factories, and movement from tweens whose callbacks hold references instead of raw pointers.
 */
#include "game/presentation/board/BoardViews.h"

#include "game/presentation/ui/UiFormats.h"
#include "game/simulation/rules/ConfigUtils.h"
#include "game/simulation/rules/CropUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/visuals/VisualCatalogues.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"
#include "platform/scene/Tween.h"

namespace TarvellGames::Sowmere {

namespace {
void ResetScale(Platform::SpriteRenderer* r) {
  if (r) r->transform().setLocalScale(Platform::Vector3::one());
}
void SetActive(Platform::GameObject* o, bool value) {
  if (o) o->SetActive(value);
}
// Sprites sit one above the row's base, so a base of 20 gives an order of 21.
void SetOrder(Platform::SpriteRenderer* r, int base) {
  if (r) r->sortingOrder = base + 1;
}
}  // namespace

// ---- Tile ----

void TileViewController::Show(bool animated) {
  ViewController::Show(animated);
  UpdateVisual();
}

void TileViewController::Hide(bool animated) {
  ViewController::Hide(animated);
  ResetScale(visual);
}

void TileViewController::UpdateVisual() {
  const Entity e = entity();
  if (!visual || !e.valid() || !e.hasTile() || !e.tile().data) return;
  const auto& data = *e.tile().data;
  Platform::GameObject& v = visual->gameObject();
  // The tween has to be stopped before the scale is reset, or a selection tween still running
  // would write its own scale over the reset one on the next frame.
  Platform::Tweens::Kill(v);
  ResetScale(visual);
  auto& tiles = TileVisualFactory::Instance();
  if (data.isBought) {
    v.SetActive(true);
    SetActive(tilePriceInfo, false);
    SetActive(tapToBuyInfo, false);
    // The ground art is drawn anew at every redraw.
    const int n = tiles.GetNumberOfTileImage();
    // With no ground art in the catalogue the sprite is cleared, and no random index is drawn from
    // an empty range.
    visual->sprite = n > 0 ? tiles.GetTileImage(Platform::Random::Range(0, n)) : nullptr;
  } else if (data.isUnlocked) {
    v.SetActive(true);
    visual->sprite = tiles.GetLockedTileVisual();
    const std::string price = UiFormats::FormatGold(data.price);
    // Both labels get the price whichever is showing, so selecting a tile only has to swap the two
    // panels.
    if (tilePriceInfoPriceText) tilePriceInfoPriceText->text = price;
    if (tapToBuyInfoPriceText) tapToBuyInfoPriceText->text = price;
    if (data.isSelected) {
      visual->sprite = tiles.GetTapToBuyVisual();
      // Because the scale was reset above, a redraw of a tile that stays selected grows it again
      // from 1.0 to 1.1.
      Platform::Tweens::Scale(v, kSelectedScale, kSelectSeconds).SetEase(Platform::Ease::InQuad);
      SetActive(tapToBuyInfo, true);
      SetActive(tilePriceInfo, false);
    } else {
      Platform::Tweens::Scale(v, 1.0f, kSelectSeconds).SetEase(Platform::Ease::InQuad);
      SetActive(tapToBuyInfo, false);
      SetActive(tilePriceInfo, true);
    }
  } else {
    v.SetActive(false);
  }
  // This comes after the branches because the unlocked branch has just switched the tile on. The
  // object stays off until a later redraw runs with the flag cleared.
  if (takingScreenshot && !data.isBought) v.SetActive(false);
}

// ---- Grid ----

void GridViewController::Show(bool animated) {
  ViewController::Show(animated);
  UnlockGrid();
}

void GridViewController::UnlockGrid() {
  SetActive(LockedVisual, false);
  SetActive(UnlockedVisual, true);
  const Entity e = entity();
  if (!UnlockedVisual || UnlockedVisual->childCount() < 2 || !e.valid() || !e.hasGridConfig()) return;
  // The sign of the board centre's x picks the side: -4 shows child 0, while 4 or exactly 0 shows
  // child 1.
  const bool left = e.gridConfig().gridCenter.x < 0.0f;
  UnlockedVisual->child(0)->SetActive(left);
  UnlockedVisual->child(1)->SetActive(!left);
}

// ---- Crop ----

void CropViewController::Show(bool animated) {
  ViewController::Show(animated);
  UpdateVisual();
  CreateAnimation();
}

void CropViewController::Hide(bool animated) {
  ViewController::Hide(animated);
  ResetScale(visual);
}

void CropViewController::UpdateVisual() {
  const Entity e = entity();
  if (!visual || !e.valid() || !e.hasCrop() || !e.crop().data) return;
  const auto& crop = *e.crop().data;
  Platform::GameObject& v = visual->gameObject();
  int capacity = 0;
  // A missing crop configuration or level entry is logged and leaves the capacity at 0, so the
  // redraw still goes on to choose a sprite.
  try {
    capacity = RuleSupport::LevelEntry(CropUtils::GetCropConfig(crop.id).capacity, crop.level, "capacity of " + crop.id);
  } catch (const ConfigurationError& error) {
    Platform::Console::LogError(std::string("CropViewController: ") + error.what());
  }
  auto& catalogue = CropVisualFactory::Instance();
  if (e.isUnidentifiedSeed() && crop.level == 1) {
    const auto& unidentified = ConfigUtils::config()->unidentifiedCrop;
    // The picture for a level 1 unidentified seed is stored one past the last unidentified level:
    // a maxLevel of 3 asks for level 4, and a missing configuration asks for level 1.
    visual->sprite = catalogue.GetCropImage("unidentified", (unidentified ? unidentified->maxLevel : 0) + 1, false);
  } else if (crop.fruitAmount == capacity) {
    visual->sprite = catalogue.GetCropImage(crop.id, crop.level, crop.hasSeedBoost);
    // Redraws can come many times while the crop stays full. The flag lets only the first one
    // start the pulse, so two loops never drive the same scale.
    if (!isAnimating) {
      Platform::Tweens::Kill(v);
      isAnimating = true;
      AnimatePlant();
    }
  } else {
    visual->sprite = catalogue.GetCropImage(crop.id, crop.level, false);
    Platform::Tweens::Kill(v);
    // Clearing the flag also stops AnimatePlant from starting another round if a callback still
    // arrives.
    isAnimating = false;
    ResetScale(visual);
  }
  if (readyParticle) {
    readyParticle->SetActive(crop.fruitAmount > 0);
    // The particles follow the share of fruit that is ready, so 3 of 4 gives 0.75. A capacity of 0
    // counts as full, which avoids dividing by zero.
    if (crop.fruitAmount > 0)
      TuneParticle(readyParticle->GetComponent<Platform::ParticleSystem>(),
                   capacity > 0 ? static_cast<float>(crop.fruitAmount) / static_cast<float>(capacity) : 1.0f);
  }
}

// One round takes a second, half up to 1.05 and half down to 0.95, and then calls itself again
// while isAnimating holds. The references are tested in the callbacks because the view or its
// sprite may be gone by then.
void CropViewController::AnimatePlant() {
  if (!visual) return;
  auto self = ref<CropViewController>();
  auto v = visual->gameObject().ref();
  Platform::Tweens::Scale(visual->gameObject(), 1.05f, 0.5f).OnComplete([self, v] {
    if (!v) return;
    Platform::Tweens::Scale(*v.get(), 0.95f, 0.5f).OnComplete([self] {
      if (auto* view = self.get(); view && view->isAnimating) view->AnimatePlant();
    });
  });
}

// Pops the view's own object up from nothing, with OutBack carrying it slightly past full size
// before it settles.
void CropViewController::CreateAnimation() {
  transform().setLocalScale(Platform::Vector3::zero());
  Platform::Tweens::Scale(gameObject(), 1.0f, 0.2f).SetEase(Platform::Ease::OutBack);
}

void CropViewController::UpgradeAnimation() {
  auto go = gameObject().ref();
  Platform::Tweens::Scale(gameObject(), 1.8f, 0.1f).OnComplete([go] {
    // The second leg starts from the first one's callback, since two scale tweens started together
    // would compete for the same object.
    if (go) Platform::Tweens::Scale(*go.get(), 1.0f, 0.1f);
  });
}

void CropViewController::SetSortingOrder() {
  int base = 0;
  // When RowBase reports no row, the sprite keeps the order it had.
  if (RowBase(base)) SetOrder(visual, base);
}

void CropViewController::SetActiveColor(bool value) {
  if (visual) visual->color = value ? kWhite : disabledColor;
}

// ---- Unidentified crop ----

void UnidentifiedCropViewController::Show(bool animated) {
  ViewController::Show(animated);
  UpdateVisual();
}

void UnidentifiedCropViewController::Hide(bool animated) {
  ViewController::Hide(animated);
  ResetScale(visual);
}

void UnidentifiedCropViewController::UpdateVisual() {
  const Entity e = entity();
  if (!e.valid() || !e.hasUnidentifiedCrop() || !e.unidentifiedCrop().data) return;
  const auto& data = *e.unidentifiedCrop().data;
  if (visual) visual->sprite = CropVisualFactory::Instance().GetCropImage(data.id, data.level, false);
  // The flag is applied on every redraw, including the one in Show, so an unidentified crop marked
  // invisible stays hidden after being shown. Its sprite is already up to date for when it
  // appears.
  gameObject().SetActive(e.unidentifiedCrop().isVisible);
}

void UnidentifiedCropViewController::UpgradeAnimation() {
  auto go = gameObject().ref();
  Platform::Tweens::Scale(gameObject(), 1.4f, 0.2f).OnComplete([go] {
    if (go) Platform::Tweens::Scale(*go.get(), 1.0f, 0.2f);
  });
}

void UnidentifiedCropViewController::SetSortingOrder() {
  int base = 0;
  if (RowBase(base)) SetOrder(visual, base);
}

void UnidentifiedCropViewController::SetActiveColor(bool value) {
  if (visual) visual->color = value ? kWhite : disabledColor;
}

// ---- Decoration ----

void DecorationViewController::Show(bool animated) {
  ViewController::Show(animated);
  UpdateVisual();
}

void DecorationViewController::Hide(bool animated) {
  ViewController::Hide(animated);
  ResetScale(visual);
}

void DecorationViewController::UpdateVisual() {
  const Entity e = entity();
  if (!visual || !e.valid() || !e.hasDecoration() || !e.decoration().data) return;
  visual->sprite = DecorationVisualFactory::Instance().GetDecorationSprite(e.decoration().data->id);
  ResetScale(visual);
}

void DecorationViewController::SetSortingOrder() {
  int base = 0;
  if (RowBase(base)) SetOrder(visual, base);
}

void DecorationViewController::SetActiveColor(bool value) {
  if (visual) visual->color = value ? kWhite : disabledColor;
}

}  // namespace TarvellGames::Sowmere
