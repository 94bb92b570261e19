#pragma once
// Helpers of the data-policy module: the EEA test of a locale and the
// conversion of Markdown texts into the dialogs' rich text.
#include <optional>
#include <string>
#include <vector>

namespace TarvellGames::Framework::Services::DataPolicy::Util {

// The 32 upper-case country codes whose players are asked for consent.
std::vector<std::string> EEACountries();

// Whether the country part of a locale ("de_DE") is an EEA country. No value
// stands for the app's locale; an empty text throws std::invalid_argument
// ("Locale is not a valid string."); a locale without '_' is not EEA.
bool IsEEAUser(const std::optional<std::string>& currentLocale);

// Markdown to the rich-text tags of the dialogs' labels (see RichTextFormatter).
std::string MarkDownToRichText(const std::string& markdown);

}  // namespace TarvellGames::Framework::Services::DataPolicy::Util
