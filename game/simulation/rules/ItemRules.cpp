/*
 * Buying takes the gold only once the item exists, while a sale pays first and then clears the
 * board; the destroy flag a sale sets is what makes Target refuse that item afterwards.
 */
#include "game/simulation/rules/ItemRules.h"

#include "game/simulation/rules/AnimationUtils.h"
#include "game/simulation/rules/GameAudio.h"
#include "game/simulation/rules/GridUtils.h"
#include "game/simulation/rules/PlayerUtils.h"
#include "game/simulation/rules/RuleSupport.h"
#include "game/simulation/ports/AnalyticsUtils.h"
#include "platform/core/Console.h"

namespace TarvellGames::Sowmere::ItemRules {

bool Buy(const std::string& id, int price, const std::function<Entity()>& create) {
  // A balance equal to the price is enough: 50 gold buys an item at 50 and leaves 0.
  if (PlayerUtils::game()->player->softCurrency < price) {
    RuleSupport::ShowInfoPopup("not enough gold!");
    Platform::Console::Log("Don't have enough currency.");
    return false;
  }
  // Runs before the payment, so an invalid entity ends the purchase with the gold untouched.
  Entity e = create();
  if (!e.valid()) {
    RuleSupport::ShowInfoPopup(NO_SPACE);
    Platform::Console::Log(NO_SPACE);
    return false;
  }
  PlayerUtils::SpendSoftCurrency(price);
  AnalyticsUtils::SendEconSpendEvent("buy", id, 1, price);
  GameAudio::PlayEffect("productpurchased");
  return true;
}

void CompleteSale(Entity& item, const std::string& id, int level, int value) {
  PlayerUtils::EarnSoftCurrency(value);
  if (item.hasGridElement()) GridUtils::Remove(item.gridElement().gridEntity, item.gridElement().origin);
  item.isDestroy(true);
  AnalyticsUtils::SendEconEarnEvent("sell", id, level, value);
  AnimationUtils::CreateCoinCollectionAnimation(value, RuleSupport::ViewPositionOf(item));
}

Entity Target(const Entity& given, const Entity& current, bool (Entity::*has)() const, const std::string& what) {
  // The fallback covers only an invalid `given`; a valid one that fails the next test yields none,
  // not `current`.
  Entity target = given.valid() ? given : current;
  // Validity is tested first because the other two checks read the entity.
  if (!target.valid() || !(target.*has)() || target.isDestroy()) {
    Platform::Console::LogWarning("[" + what + "] The item is gone; nothing is done.");
    return Entity();
  }
  return target;
}

}  // namespace TarvellGames::Sowmere::ItemRules
