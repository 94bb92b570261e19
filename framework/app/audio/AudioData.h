#pragma once
// The game's sounds, as the content authors assign them: one list of clip
// variants per effect and the music clip, read from the text asset
// "AudioData" ({"UI_TAP": ["ui_tap_1", ...], ..., "GAME": "music"}) whose clip
// names are listed in "Audio/clips".
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/device/Audio.h"

class AudioData {
 public:
  using ClipList = std::vector<std::shared_ptr<const Platform::AudioClip>>;

  AudioData();
  AudioData(const AudioData&) = delete;
  AudioData& operator=(const AudioData&) = delete;

  // The named resource; an empty record (no clips, no music) when it is
  // missing or cannot be read, which the console reports.
  static std::shared_ptr<AudioData> Load(const std::string& resourceName = "AudioData");

  // The clips an effect name plays; null for a name the game does not know.
  // "none" plays nothing.
  const ClipList* ClipsOf(const std::string& effect) const;

  ClipList None, UI_TAP, UI_INACTIVE_TAP, UI_CLOSE, UI_WINDOW_OPEN, ORDER_WINDOW_OPEN, PLAY, CROP_PLANTED,
      CROP_UPROOTED, CROP_HARVESTED, CROP_RECYCLED, CROP_DESTROYED, FRUIT_COLLECTED, CROP_MERGED, FRUIT_READY,
      CROP_DISCOVERED, ORDER_AVAILABLE, ORDER_COMPLETED, PRODUCT_PUCHASED, PRODUCT_PUCHASED_SMALL, LEVEL_UP,
      GOLD_GAINED, BUILDING_HARVESTED, CRAFTING_STARTED_JUICE, CRAFTING_STARTED_BREAD, BUILDING_PICKEDUP,
      BUILDING_PLACED, COW_PICKEDUP, COW_PLACED, COW_MERGED, COW_HARVEST, CHICKEN_PICKEDUP, CHICKEN_PLACED,
      CHICKEN_MERGED, CHICKEN_HARVEST;
  std::shared_ptr<const Platform::AudioClip> GAME;

  // Effect name -> its clip list; built with the record.
  std::unordered_map<std::string, const ClipList*> effectToClipMap;

 private:
  ClipList noClips_;
};
