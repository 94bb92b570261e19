#pragma once
// The game's developer operations, for a developer console to show as
// buttons (operations) and editable values (properties). Their one lasting
// effect on play is Main::DEBUG_MODE. Call reaches each by its name.
#include <optional>
#include <string>
#include <vector>

namespace TarvellGames::Sowmere {

class DebugOptions {
 public:
  static DebugOptions& Current();

  // Properties of CreateCrop.
  int CropLevel = 0;
  int CropType = 0;

  void DebugMode_ON();
  void DebugMode_OFF();
  // Every stored key goes (the persistency service and the platform's
  // preferences); the crops go; level 1, no experience, 100 gold, two level-2
  // tomatoes at (0, 5) and (1, 5) (each on a random free bought cell where
  // that one is not bought and free), the crop records cleared, and the
  // tutorial started again from its first step (its flags, the player's and
  // the configuration's, cleared, so the next save keeps them cleared).
  void ClearAllData();
  // Every stored key goes and the application quits; nothing is saved on the
  // way out, so the data stays cleared.
  void ClearAllData_AndQuit();
  void Add10XP();
  void Add100XP();
  void Add1000XP();
  // A crop of the configuration's crop at position CropType ("tomato" when
  // there is none), at CropLevel clamped to 1 .. the crop's top level (and 11),
  // on a random free spot, without paying.
  void CreateCrop();
  void UpgradeCrop();
  void Add_100000_Coin();
  int SetCoin() const;
  void SetCoin(int value);
  void Add_10000_Items();
  void PrepareInterstitial();
  void ShowInterstitial();
  void PrepareRewarded();
  void ShowRewarded();
  int LastGivenOrderId() const;
  void LastGivenOrderId(int value);
  // The player's daily challenge goes, then the application quits (the quit saves).
  void ResetDailyChallenges_AndQuit();
  void LogVariant();

  // Runs the operation or reads the property of that name; a property given a
  // value is written first. Gives the property's value (none for an
  // operation). std::invalid_argument for an unknown name or a value that is
  // not a whole number.
  std::optional<int> Call(const std::string& name, const std::optional<std::string>& value = std::nullopt);
  // Every name Call knows, operations first.
  static const std::vector<std::string>& Names();

  static void ResetForTests();

 private:
  void AddXpAndOrderIds(int amount);
};

}  // namespace TarvellGames::Sowmere
