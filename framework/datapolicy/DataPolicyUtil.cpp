/*
 * Decides whether a locale belongs to a fixed table of countries by cutting out the part after its
 * first underscore.
 */
#include "framework/datapolicy/DataPolicyUtil.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "framework/core/app/AppSettings.h"

namespace TarvellGames::Framework::Services::DataPolicy::Util {

std::vector<std::string> EEACountries() {
  return {"BE", "BG", "CZ", "DK", "DE", "EE", "IE", "GR", "ES", "FR", "HR", "IT", "CY", "LV", "LT", "LU",
          "HU", "MT", "NL", "AT", "PL", "PT", "RO", "SI", "SK", "FI", "SE", "GB", "IS", "LI", "NO", "CH"};
}

bool IsEEAUser(const std::optional<std::string>& currentLocale) {
  const std::string locale = currentLocale ? *currentLocale : Core::AppSettings::CurrentLocale();
  if (locale.empty()) throw std::invalid_argument("Locale is not a valid string. (Parameter 'currentLocale')");
  const size_t cut = locale.find('_');
  if (cut == std::string::npos) return false;
  const size_t end = locale.find('_', cut + 1);
  // The country ends at a second underscore if there is one: "de_DE_x" has cut 2 and end 5, which
  // leaves the two characters "DE".
  std::string country = locale.substr(cut + 1, end == std::string::npos ? std::string::npos : end - cut - 1);
  // The table is in upper case, so "de_de" matches as well.
  std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
  // EEACountries returns a new vector on each call, so one copy is kept for begin and end to
  // belong together.
  const auto codes = EEACountries();
  return std::find(codes.begin(), codes.end(), country) != codes.end();
}

}  // namespace TarvellGames::Framework::Services::DataPolicy::Util
