/*
 * Gives the adapters their shared message templates, service pointer and lazily made log writer.
 */
#include "framework/analytics/service/AbstractAnalyticsAdapter.h"

#include "framework/analytics/service/AnalyticsService.h"
#include "framework/core/logger/TGLogger.h"

namespace TarvellGames::Framework::Services::Analytics {

AbstractAnalyticsAdapter::AbstractAnalyticsAdapter()
    : mandatoryMissingTemplate(
          "The context does not contain mandotary property '{0}'. Analytics Service will not be initialized."),
      notValidTypeTemplate("The context does not contain a valid {0}. It should be type of {1}.") {}

IAnalyticsService* AbstractAnalyticsAdapter::GetService() { return service; }

// During this base's constructor typeid(*this) would still name the base class, so the writer
// waits for the first call, when the concrete class is known.
const Logger::LogWriter& AbstractAnalyticsAdapter::logger() {
  if (!_logger.valid()) _logger = Logger::TGLogger::GetLogWriter(Common::Type(typeid(*this)), false);
  return _logger;
}

}  // namespace TarvellGames::Framework::Services::Analytics
