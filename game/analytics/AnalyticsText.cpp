/*
 * Hands floats and doubles to the platform's general number formatter, each in its own precision.
 */
#include "game/analytics/AnalyticsText.h"

#include "platform/core/NumberText.h"

namespace TarvellGames::Sowmere {

std::string AnalyticsText::Of(float value) { return Platform::NumberText::General(value); }
std::string AnalyticsText::Of(double value) { return Platform::NumberText::General(value); }

}  // namespace TarvellGames::Sowmere
