/*
 * Reads the game's sound asset into lists of clips and tells which list an effect name plays. Two
 * tables drive this: Load uses the one from asset field names to members, the constructor the one
 * from played names to the same members. The constructor builds the lookup while the lists are
 * still empty; Load fills them afterwards, and the lookup sees the clips because it holds the
 * lists' addresses. Missing or malformed input leaves lists empty, and Load still returns a
 * record.
 */
#include "framework/app/audio/AudioData.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Console.h"
#include "platform/scene/Resources.h"

namespace {

using ClipList = AudioData::ClipList;

// Ties one asset field to the list it fills. A sound needs a row here to be loaded and a row in
// kEffects to be played by name.
struct Field {
  const char* name;
  // A pointer to member, not to a list: it names the same member in whichever record it is applied
  // to, so one constant table serves each AudioData.
  ClipList AudioData::*list;
};

// The record's fields as the asset names them.
const Field kFields[] = {
    {"None", &AudioData::None},
    {"UI_TAP", &AudioData::UI_TAP},
    {"UI_INACTIVE_TAP", &AudioData::UI_INACTIVE_TAP},
    {"UI_CLOSE", &AudioData::UI_CLOSE},
    {"UI_WINDOW_OPEN", &AudioData::UI_WINDOW_OPEN},
    {"ORDER_WINDOW_OPEN", &AudioData::ORDER_WINDOW_OPEN},
    {"PLAY", &AudioData::PLAY},
    {"CROP_PLANTED", &AudioData::CROP_PLANTED},
    {"CROP_UPROOTED", &AudioData::CROP_UPROOTED},
    {"CROP_HARVESTED", &AudioData::CROP_HARVESTED},
    {"CROP_RECYCLED", &AudioData::CROP_RECYCLED},
    {"CROP_DESTROYED", &AudioData::CROP_DESTROYED},
    {"FRUIT_COLLECTED", &AudioData::FRUIT_COLLECTED},
    {"CROP_MERGED", &AudioData::CROP_MERGED},
    {"FRUIT_READY", &AudioData::FRUIT_READY},
    {"CROP_DISCOVERED", &AudioData::CROP_DISCOVERED},
    {"ORDER_AVAILABLE", &AudioData::ORDER_AVAILABLE},
    {"ORDER_COMPLETED", &AudioData::ORDER_COMPLETED},
    {"PRODUCT_PUCHASED", &AudioData::PRODUCT_PUCHASED},
    {"PRODUCT_PUCHASED_SMALL", &AudioData::PRODUCT_PUCHASED_SMALL},
    {"LEVEL_UP", &AudioData::LEVEL_UP},
    {"GOLD_GAINED", &AudioData::GOLD_GAINED},
    {"BUILDING_HARVESTED", &AudioData::BUILDING_HARVESTED},
    {"CRAFTING_STARTED_JUICE", &AudioData::CRAFTING_STARTED_JUICE},
    {"CRAFTING_STARTED_BREAD", &AudioData::CRAFTING_STARTED_BREAD},
    {"BUILDING_PICKEDUP", &AudioData::BUILDING_PICKEDUP},
    {"BUILDING_PLACED", &AudioData::BUILDING_PLACED},
    {"COW_PICKEDUP", &AudioData::COW_PICKEDUP},
    {"COW_PLACED", &AudioData::COW_PLACED},
    {"COW_MERGED", &AudioData::COW_MERGED},
    {"COW_HARVEST", &AudioData::COW_HARVEST},
    {"CHICKEN_PICKEDUP", &AudioData::CHICKEN_PICKEDUP},
    {"CHICKEN_PLACED", &AudioData::CHICKEN_PLACED},
    {"CHICKEN_MERGED", &AudioData::CHICKEN_MERGED},
    {"CHICKEN_HARVEST", &AudioData::CHICKEN_HARVEST},
};

// The names the game plays, and the list each one plays; "none" has none.
const std::pair<const char*, ClipList AudioData::*> kEffects[] = {
    {"uitap", &AudioData::UI_TAP},
    {"uiinactivetap", &AudioData::UI_INACTIVE_TAP},
    {"uiclose", &AudioData::UI_CLOSE},
    {"uiwindowopen", &AudioData::UI_WINDOW_OPEN},
    {"orderwindowopen", &AudioData::ORDER_WINDOW_OPEN},
    {"cropplanted", &AudioData::CROP_PLANTED},
    {"cropuprooted", &AudioData::CROP_UPROOTED},
    {"cropharvested", &AudioData::CROP_HARVESTED},
    {"croprecycled", &AudioData::CROP_RECYCLED},
    {"cropdestroyed", &AudioData::CROP_DESTROYED},
    {"fruitcollected", &AudioData::FRUIT_COLLECTED},
    {"cropmerged", &AudioData::CROP_MERGED},
    {"fruitready", &AudioData::FRUIT_READY},
    {"cropdiscovered", &AudioData::CROP_DISCOVERED},
    {"cropavailable", &AudioData::ORDER_AVAILABLE},
    {"ordercompleted", &AudioData::ORDER_COMPLETED},
    {"productpurchased", &AudioData::PRODUCT_PUCHASED},
    {"productpurchasedsmall", &AudioData::PRODUCT_PUCHASED_SMALL},
    {"levelup", &AudioData::LEVEL_UP},
    {"goldgained", &AudioData::GOLD_GAINED},
    {"building_harvested", &AudioData::BUILDING_HARVESTED},
    {"crafting_started_juice", &AudioData::CRAFTING_STARTED_JUICE},
    {"crafting_started_bread", &AudioData::CRAFTING_STARTED_BREAD},
    {"building_pickedup", &AudioData::BUILDING_PICKEDUP},
    {"building_placed", &AudioData::BUILDING_PLACED},
    {"cow_pickedup", &AudioData::COW_PICKEDUP},
    {"cow_placed", &AudioData::COW_PLACED},
    {"cow_merged", &AudioData::COW_MERGED},
    {"cow_harvest", &AudioData::COW_HARVEST},
    {"chicken_pickedup", &AudioData::CHICKEN_PICKEDUP},
    {"chicken_placed", &AudioData::CHICKEN_PLACED},
    {"chicken_merged", &AudioData::CHICKEN_MERGED},
    {"chickeng_harvest", &AudioData::CHICKEN_HARVEST},
    {"play", &AudioData::PLAY},
};

// Logs and returns null when the clip is unknown. The list loop in Load then leaves the entry out,
// while GAME simply stays null.
std::shared_ptr<const Platform::AudioClip> ClipNamed(const std::string& resource, const std::string& clip) {
  auto found = Platform::AudioClip::Load(clip);
  if (!found) Platform::Console::LogWarning("Audio: " + resource + " names the unknown clip '" + clip + "'");
  return found;
}

}  // namespace

// The map points into this very object, which is why the header deletes copying: a copied map
// would still point at the lists of the first record.
AudioData::AudioData() {
  // noClips_ has no row in kFields, so it stays empty. Clips the asset puts under "None" go to the
  // None member and are not played by the name "none".
  effectToClipMap["none"] = &noClips_;
  for (const auto& [name, list] : kEffects) effectToClipMap[name] = &(this->*list);
}

// The match is exact, case included: "uitap" finds UI_TAP's list, while "UI_TAP" gives null. The
// pointer is valid only as long as this record lives.
const AudioData::ClipList* AudioData::ClipsOf(const std::string& effect) const {
  auto it = effectToClipMap.find(effect);
  return it == effectToClipMap.end() ? nullptr : it->second;
}

std::shared_ptr<AudioData> AudioData::Load(const std::string& resourceName) {
  auto data = std::make_shared<AudioData>();
  const auto text = Platform::Resources::LoadText(resourceName);
  // Returning the empty record rather than null lets callers look up effects as usual and get
  // empty lists.
  if (!text) {
    Platform::Console::LogError("Audio: no resource " + resourceName + "; no sound will play");
    return data;
  }
  // With exceptions turned off, malformed text parses to a discarded value, which is not an
  // object, so the one check below covers both broken JSON and a wrong root such as an array.
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    Platform::Console::LogError("Audio: " + resourceName + " is not a JSON object; no sound will play");
    return data;
  }
  for (const auto& field : kFields) {
    auto it = j.find(field.name);
    // An absent field is no error: its list stays empty and the effect is silent.
    if (it == j.end()) continue;
    if (!it->is_array()) {
      Platform::Console::LogWarning("Audio: " + resourceName + " field " + field.name + " is not a list of clips");
      continue;
    }
    // Entries that are not text are skipped without a log, unknown clips with one. For example
    // ["a", 5, "b"] gives two clips when both names are known. A name listed twice is stored twice
    // and so takes two places in the draw.
    for (const auto& clip : *it) {
      if (!clip.is_string()) continue;
      if (auto found = ClipNamed(resourceName, clip.get<std::string>())) (data.get()->*field.list).push_back(found);
    }
  }
  // GAME is handled apart from kFields because it is a single clip, not a list. When it is absent
  // or not text it stays null, which PlayMusic checks for.
  if (auto it = j.find("GAME"); it != j.end() && it->is_string())
    data->GAME = ClipNamed(resourceName, it->get<std::string>());
  return data;
}
