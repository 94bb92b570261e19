// The consent dialogs in the host: the language option and the "consent"
// section of the state line (the dialog shown, the stored answers).
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "app/Host.h"
#include "framework/core/app/AppSettings.h"
#include "framework/core/services/ServiceLocator.h"
#include "framework/datapolicy/GDPRClientService.h"
#include "framework/datapolicy/GDPRClientServiceConsts.h"
#include "framework/datapolicy/ui/GDPRCanvas.h"
#include "framework/persistence/IPersistencyService.h"
#include "platform/device/Device.h"

namespace Sowmere::Host {

namespace {
namespace DP = TarvellGames::Framework::Services::DataPolicy;
using Keys = DP::GDPRClientServiceConsts;

// Every value but 1 and 2 reads as NO_RESPONSE, so the 0 used for a missing status does too.
const char* StatusName(int32_t status) {
  switch (status) {
    case 1: return "ACCEPT";
    case 2: return "DENY";
    default: return "NO_RESPONSE";
  }
}
}  // namespace

// All checks come before the first setter, so a false return leaves the device and the settings as
// they were. "de_DE" is cut at 2: the code "de" picks German, the device gets "de-DE" and
// AppSettings keeps "de_DE".
bool ApplyLanguage(const std::string& locale) {
  static const std::map<std::string, Platform::SystemLanguage> languages{
      {"en", Platform::SystemLanguage::English}, {"fr", Platform::SystemLanguage::French},
      {"de", Platform::SystemLanguage::German},  {"it", Platform::SystemLanguage::Italian},
      {"ja", Platform::SystemLanguage::Japanese}, {"ko", Platform::SystemLanguage::Korean},
      {"ru", Platform::SystemLanguage::Russian}, {"es", Platform::SystemLanguage::Spanish},
      {"zh", Platform::SystemLanguage::ChineseSimplified}, {"pt", Platform::SystemLanguage::Portuguese},
      {"nl", Platform::SystemLanguage::Dutch},   {"pl", Platform::SystemLanguage::Polish},
      {"sv", Platform::SystemLanguage::Swedish}, {"tr", Platform::SystemLanguage::Turkish},
  };
  const auto cut = locale.find('_');
  // Both parts must be non-empty: "de", "_DE" and "de_" (cut 2, size 3) all fail here.
  if (cut == std::string::npos || cut == 0 || cut + 1 >= locale.size()) return false;
  std::string code = locale.substr(0, cut);
  // Only the language part is lowercased, to match the map's keys; tolower needs the unsigned
  // char, as a negative value is undefined.
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = languages.find(code);
  if (it == languages.end()) return false;
  Platform::Device::SetSystemLanguage(it->second);
  Platform::Device::SetLocale(code + "-" + locale.substr(cut + 1));
  TarvellGames::Framework::Core::AppSettings::SetCurrentLocale(locale);
  return true;
}

void RegisterConsentDialogs() { DP::GDPRCanvas::Register(); }

void AddConsentCommands(Host& host) {
  // The services are looked up anew for each state line, so no pointer is held across a restart.
  host.AddStateSection("consent", [] {
    auto& locator = TarvellGames::Framework::Services::ServiceLocator::Instance();
    nlohmann::ordered_json j;
    // A missing service casts to null, which leaves the controller null and the dialog reported as
    // None.
    auto service = std::dynamic_pointer_cast<DP::GDPRClientService>(locator.TryGetService<DP::IGDPRClientService>());
    const auto* controller = service ? service->dialogController() : nullptr;
    j["dialog"] = DP::DialogTypeName(controller ? controller->CurrentDialogType() : DP::DialogType::None);
    j["locale"] = TarvellGames::Framework::Core::AppSettings::CurrentLocale();
    auto store = locator.TryGetService<TarvellGames::Framework::Services::Database::IPersistencyService>();
    // Without a store the section holds only the dialog and the locale.
    if (!store) return j;
    // Caught here because Host::State would otherwise turn the whole section into null, losing the
    // dialog and locale too.
    try {
      j["terms"] = store->GetBool(Keys::PERSISTENCY__DATA_POLICY_TERMS_OF_SERVICES_STATUS, false);
      j["termsSynced"] = store->GetBool(Keys::PERSISTENCY__TERMS_OF_SERVICES_STATUS_SYNCED, false);
      j["consent"] = StatusName(store->GetInt(Keys::PERSISTENCY__DATA_POLICY_CONSENT_STATUS, 0));
      j["consentSynced"] = store->GetBool(Keys::PERSISTENCY__CONSENT_STATUS_SYNCED, false);
    } catch (const std::exception&) {
      // Answers read before the throw stay in the section, except this one; those after it are
      // absent.
      j["terms"] = nullptr;  // the store cannot be read now
    }
    return j;
  });
}

}  // namespace Sowmere::Host
