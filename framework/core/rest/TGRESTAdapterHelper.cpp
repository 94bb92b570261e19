/*
 * Sends a request as JSON through the configured HTTP adapter and sorts the answer into success or
 * error. Post checks its arguments, serialises the request and leaves a callback with the adapter.
 * That callback reads the reply, has validateAPIResponse compare its signature with a locally
 * computed hash, and calls one of the two handlers.
 */
#include "framework/core/rest/TGRESTAdapterHelper.h"

#include "framework/core/common/Type.h"
#include "framework/core/errors/TGErrors.h"

namespace TarvellGames::Framework::Core::TGREST {

namespace {

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a forged signature was right.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differing bits pile up and are never cleared: 'a' against 'c' sets 0x02, and later equal
  // characters leave it set.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

bool AdapterConfig::Validate() const {
  return !ServiceModuleName.empty() && !SDKVersion.empty() && !URL.empty() && !SharedS.empty() && Logger.valid() &&
         HttpAdapter != nullptr;
}

bool TGRESTAdapterHelper::validateAPIResponse(const TGRESTBaseResponse* response, const std::string& sharedS) {
  if (!response || !response->Validate() || response->Header.empty()) return false;
  const std::optional<std::string> validation = response->CreateValidationString(sharedS);
  // Without a validation string there is nothing to hash, so the reply is rejected.
  if (!validation || validation->empty()) return false;
  return SameText(TGRESTUtils::HashText(*validation), response->Header);
}

void TGRESTAdapterHelper::Post(const std::shared_ptr<const AdapterConfig>& config, const std::string& endpoint,
                               TGRESTBaseRequest* request, ResponseReader reader, RawSuccessHandler onSuccess,
                               TGRESTConsts::InternalAPIErrorHandler onError) {
  // DoRESTPost leaves its wrapper empty when the caller gave no success handler, so that case is
  // caught here too.
  if (!config || !config->Validate() || !request || !onSuccess || !onError)
    throw TGExceptionHelper::CreateException(TGCoreErrors::PARAMETERS_CANNOT_BE_VALIDATED,
                                             Common::Type::Of<TGRESTAdapterHelper>(), {"none"});
  // Changes the caller's request object, and must come before ToJson for the change to be sent.
  TGRESTUtils::FixRequestPlatform(*request);
  const std::string json = request->ToJson();
  std::optional<Http::HttpBytes> payload;
  if (!json.empty()) payload = json;
  config->HttpAdapter->Post(
      config->URL + endpoint, std::move(payload),
      [config, reader = std::move(reader), onSuccess = std::move(onSuccess), onError = std::move(onError)](
          const std::string& text, Http::HttpError error, const std::optional<Http::HttpBytes>&,
          const std::optional<std::string>& errorPayload, const std::optional<Http::HttpHeaders>&) {
        if (error != Http::HttpError::None) {
          auto parsed = TGRESTUtils::ParseErrorResponse(text, error, errorPayload);
          // An error body that cannot be parsed still gives the handler a non-null error.
          onError(parsed ? parsed : TGRESTUtils::CreateGenericResponseParseError(text), text);
          return;
        }
        // A body that does not read as the reply, or whose signature does not
        // check out, is reported as the generic error with the body as message.
        std::shared_ptr<TGRESTBaseResponse> response = reader(text);
        // A null result from the reader fails this check too, so response is non-null below.
        if (!validateAPIResponse(response.get(), config->SharedS)) {
          onError(TGRESTUtils::CreateGenericResponseParseError(text), text);
          return;
        }
        // Filled in only after the signature check, which therefore sees the reply as it was read.
        if (response->Status.empty()) response->Status = TGRESTConsts::PAYLOAD_KEY__RESPONSE_STATUS__SUCCESS;
        onSuccess(response, text);
      },
      false, std::nullopt);
}

}  // namespace TarvellGames::Framework::Core::TGREST
