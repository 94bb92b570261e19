#pragma once
// The generic signed JSON POST of the REST clients:
//
//   auto config = std::make_shared<AdapterConfig>();
//   config->ServiceModuleName = "ABTest"; config->SDKVersion = "2.3.0"; config->URL = base;
//   config->Logger = TGLogger::GetLogWriter("ABTest"); config->HttpAdapter = http; config->SharedS = secret;
//   TGRESTAdapterHelper::DoRESTPost<MyRequest, MyResponse>(config, "/v2/endpoint", request,
//       [](std::shared_ptr<MyResponse> reply, const std::string& raw) { ... },
//       [](std::shared_ptr<TGRESTErrorResponse> error, const std::string& raw) { ... });
//
// Exactly one handler runs, once the HTTP adapter answers: success only for a
// reply that reads as the response type and carries the matching signature.
#include <functional>
#include <memory>
#include <string>

#include "framework/core/http/IHttpAdapter.h"
#include "framework/core/logger/LogWriter.h"
#include "framework/core/rest/IValidatable.h"
#include "framework/core/rest/TGRESTConsts.h"
#include "framework/core/rest/TGRESTMessages.h"
#include "framework/core/rest/TGRESTUtils.h"

namespace TarvellGames::Framework::Core::TGREST {

class AdapterConfig : public IValidatable {
 public:
  // The three texts and the secret have text; the logger and the HTTP adapter are set.
  bool Validate() const override;

  std::string ServiceModuleName;
  std::string SDKVersion;
  std::string URL;  // base address; endpoints are appended
  Logger::LogWriter Logger;
  std::shared_ptr<Http::IHttpAdapter> HttpAdapter;
  std::string SharedS;  // the back end's shared secret: signs, never sent, never logged
};

class TGRESTAdapterHelper {
 public:
  using RawSuccessHandler = std::function<void(std::shared_ptr<TGRESTBaseResponse>, const std::string&)>;
  using ResponseReader = std::function<std::shared_ptr<TGRESTBaseResponse>(const std::string&)>;

  // The reply validates, carries a signature, and that signature is the digest
  // of its validation string.
  static bool validateAPIResponse(const TGRESTBaseResponse* response, const std::string& sharedS);

  // Throws TGException 10006 before anything is sent when the config does not
  // validate, the request is null or a handler is missing.
  template <class TRequest, class TResponse>
  static void DoRESTPost(const std::shared_ptr<const AdapterConfig>& config, const std::string& endpoint,
                         const std::shared_ptr<TRequest>& request,
                         std::function<void(std::shared_ptr<TResponse>, const std::string&)> onSuccess,
                         TGRESTConsts::InternalAPIErrorHandler onError) {
    static_assert(std::is_base_of_v<TGRESTBaseRequest, TRequest>);
    static_assert(std::is_base_of_v<TGRESTBaseResponse, TResponse>);
    RawSuccessHandler success;
    if (onSuccess)
      success = [onSuccess = std::move(onSuccess)](std::shared_ptr<TGRESTBaseResponse> r, const std::string& raw) {
        onSuccess(std::static_pointer_cast<TResponse>(std::move(r)), raw);
      };
    Post(config, endpoint, request.get(),
         [](const std::string& text) { return TGRESTUtils::ReadResponse<TResponse>(text); }, std::move(success),
         std::move(onError));
  }

 private:
  static void Post(const std::shared_ptr<const AdapterConfig>& config, const std::string& endpoint,
                   TGRESTBaseRequest* request, ResponseReader reader, RawSuccessHandler onSuccess,
                   TGRESTConsts::InternalAPIErrorHandler onError);
};

}  // namespace TarvellGames::Framework::Core::TGREST
