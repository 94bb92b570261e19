#pragma once
// Composite formatting ("{0}", "{1,-8}", "{{" for a brace) that never throws:
// a placeholder without a matching argument, or any other brace, stays as text.
// Error messages are built from texts that may carry JSON or exception
// messages, so a stray brace must never turn one failure into another.
#include <string>
#include <string_view>
#include <vector>

namespace TarvellGames::Framework::Common {

std::string FormatComposite(std::string_view format, const std::vector<std::string>& args);

}  // namespace TarvellGames::Framework::Common
