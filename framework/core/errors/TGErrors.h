#pragma once
// The framework's error codes and their message templates, the repository that
// maps codes to templates, and the helper that builds messages and exceptions.
//
//   throw TGExceptionHelper::CreateException(TGCoreErrors::SERVICE_NOT_INITIALIZED_OR_NOT_FOUND,
//                                            Type::Of<IAudio>(), {Type::Of<IAudio>().FullName()});
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/common/Type.h"
#include "framework/core/errors/TGException.h"

namespace TarvellGames::Framework::Core {

struct TGCoreErrors {
  static constexpr int GENERIC_EXCEPTION = 10000;
  static constexpr int SERVICE_PARAMETERS_ARE_NOT_SET_IN_CONTEXT__ERROR_CODE = 10001;
  static constexpr int SERVICE_NOT_INITIALIZED_OR_NOT_FOUND = 10002;
  static constexpr int SERVICE_DEPENDENCY_NOT_INITIALIZED_OR_NOT_FOUND = 10003;
  static constexpr int SDK_NOT_CONFIGURED_PROPERLY_TO_RUN = 10004;
  static constexpr int SDK_SUB_CONTEXT_CANNOT_BE_VALIDATED = 10005;
  static constexpr int PARAMETERS_CANNOT_BE_VALIDATED = 10006;
  static constexpr int SERVICE_ADAPTER_IS_NOT_READY = 10007;
  static constexpr int SERVICE_ADAPTER_GENERIC_ERROR = 10008;
  static constexpr int HTTP_ADAPTER_EXCEPTION = 10009;

  // Code -> template; "{0}" is filled from the arguments.
  static const std::map<int, std::string>& ERROR_MESSAGE_MAP();
};

class TGErrorRepository {
 public:
  static constexpr int ERROR_REPOSITORY_CANNOT_REGISTER = 99999;

  // Registers the built-in codes once. A failed registration passes on and
  // leaves the repository not started.
  static void Start();
  // Throws TGException 99999 for a code <= 0, an empty message, code 99999 or a
  // code already registered.
  static void RegisterError(int code, const std::string& message);
  // Registers each entry in turn; the first failure passes on (earlier ones stay).
  static void RegisterError(const std::map<int, std::string>& errors);
  // The registered template, or nothing. Starts the repository on first use.
  static std::optional<std::string> GetErrorMessage(int code);
  static bool IsStarted();

  // Forgets every registration. Only for test isolation.
  static void ResetForTests();
};

class TGExceptionHelper {
 public:
  using Args = std::vector<std::string>;

  // "[code] " + template + " [source:<full type name>]" (or " [source:undefined_source]"
  // for a null type), then formatted with the arguments when there are any;
  // "[code] [message_not_defined]" when the code has no template.
  static std::string CreateErrorMessage(int code, const Common::Type& sourceType);
  static std::string CreateErrorMessage(int code, const Common::Type& sourceType, const Args& args);
  // "[code] " + the message (formatted when arguments are given, even none), or
  // " [message_not_defined] " + the arguments' text for an empty message.
  static std::string CreateErrorMessage(int code, const std::string& message);
  static std::string CreateErrorMessage(int code, const std::string& message, const Args& args);

  static TGException CreateException(int code, const Common::Type& sourceType);
  static TGException CreateException(int code, const Common::Type& sourceType, const Args& args);
  static TGException CreateException(int code, const std::string& message);
  static TGException CreateException(int code, const std::string& message, const Args& args);
  static TGException CreateException(int code, const char* message) { return CreateException(code, std::string(message ? message : "")); }
  static TGException CreateException(int code, const char* message, const Args& args) {
    return CreateException(code, std::string(message ? message : ""), args);
  }
  // From a caught exception: its message, and the exception as the cause.
  static TGException CreateException(int code, std::exception_ptr exception);
  static TGException CreateException(int code, std::exception_ptr exception, const Args& args);

  // "" for no arguments, else "[args:" + the arguments joined by ", " + "]".
  static std::string getArgsStr(const Args* args);
  static std::string getArgsStr(const Args& args) { return getArgsStr(&args); }

 private:
  static std::string SourceMessage(int code, const Common::Type& sourceType, const Args* args);
  static std::string TextMessage(int code, const std::string& message, const Args* args);
};

}  // namespace TarvellGames::Framework::Core
