/*
 * Shared constants of the REST messages: the status member and its values, numeric codes, and the
 * signature of error handlers.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace TarvellGames::Framework::Core {

// A forward declaration is enough for the shared_ptr in the handler type and avoids including the
// message classes here.
class TGRESTErrorResponse;

struct TGRESTConsts {
  static constexpr const char* PAYLOAD_KEY__RESPONSE_STATUS = "status";
  static constexpr const char* PAYLOAD_KEY__RESPONSE_STATUS__SUCCESS = "ok";
  static constexpr const char* PAYLOAD_KEY__RESPONSE_STATUS__ERROR = "error";

  struct CommonResponseCodes {
    static constexpr int UNKNWOWN = 10000;
    static constexpr int NOT_FOUND = 10001;
    static constexpr int UNDER_MAINTENANCE = 10002;
    static constexpr int COULD_NOT_CREATE_RESPONSE = 10003;
    static constexpr int COULD_NOT_CREATE_JSON_RESPONSE = 10004;
    static constexpr int COULD_NOT_READ_BODY = 10005;
    // DoRESTPost's exception code 10006 comes from TGCoreErrors, a separate set that happens to
    // share this number.
    static constexpr int INVALID_REQUEST = 10006;
    static constexpr int INVALID_DATA = 10007;
    static constexpr int ALREADY_FOUND = 10008;
  };

  struct ErrorCodes {
    static constexpr int TG_REST_API_REQUEST_PARAMETERS_NOT_VALID = 11000;
  };

  // (response, rawResponse): the error of a REST call and the text it came from.
  using InternalAPIErrorHandler = std::function<void(std::shared_ptr<TGRESTErrorResponse>, const std::string&)>;
};

}  // namespace TarvellGames::Framework::Core
