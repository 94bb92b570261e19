/*
 * Keeps error codes and their message templates in one process-wide map, and builds message texts
 * and TGException objects from them. The first lookup fills the map with the built-in codes;
 * further codes can be registered, each only once. A message is built in one of two ways: from a
 * code and a source type, with the template taken from the map, or from a code and a given text,
 * without any lookup. The repository reports its own failures in the second way, so raising them
 * never depends on the map being filled.
 */
#include "framework/core/errors/TGErrors.h"

#include "framework/core/common/Format.h"

namespace TarvellGames::Framework::Core {

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid and static initialisers elsewhere can use it too.
const std::map<int, std::string>& TGCoreErrors::ERROR_MESSAGE_MAP() {
  static const std::map<int, std::string> map = {
      {GENERIC_EXCEPTION, "An exception occured! Details: {0}"},
      {SERVICE_PARAMETERS_ARE_NOT_SET_IN_CONTEXT__ERROR_CODE,
       "Context parameters are not configured properly for service \"{0}\"."},
      {SERVICE_NOT_INITIALIZED_OR_NOT_FOUND,
       "Somebody is trying to access \"{0}\" but service key not found or service is not ready yet."},
      {SERVICE_DEPENDENCY_NOT_INITIALIZED_OR_NOT_FOUND,
       "Service has dependency to \"{0}\" but cannot dependent service is null or not initialized."},
      {SDK_NOT_CONFIGURED_PROPERLY_TO_RUN,
       "Service SDK \"{0}\" is not properly configured. Breaking the service initialization."},
      {SDK_SUB_CONTEXT_CANNOT_BE_VALIDATED, "Service SDK sub context cannot be validated. Details: {0}"},
      {PARAMETERS_CANNOT_BE_VALIDATED, "Cannot validate parameters passed. Details: {0}"},
      {SERVICE_ADAPTER_IS_NOT_READY, "Service communication adapter is not ready yet for service \"{0}\""},
      {SERVICE_ADAPTER_GENERIC_ERROR, "An exception occured during service adapter remote call. (details: \"{0}\")"},
      {HTTP_ADAPTER_EXCEPTION, "Exception occured during http adapter remote call. (details: \"{0}\")"},
  };
  return map;
}

// ---- repository ----

namespace {
// All the repository's changing state is held together, so that ResetForTests can replace it in
// one assignment.
struct RepositoryState {
  std::map<int, std::string> errorRepo;
  bool flagStarted = false;
};
RepositoryState& Repo() {
  static RepositoryState state;
  return state;
}
}  // namespace

void TGErrorRepository::Start() {
  // A second run would fail on the first code, because RegisterError refuses duplicates. For the
  // same reason a built-in code must not be registered by hand before the start.
  if (Repo().flagStarted) return;
  for (const auto& [code, message] : TGCoreErrors::ERROR_MESSAGE_MAP()) RegisterError(code, message);
  // Set last, so an exception from the loop leaves the repository marked as not started.
  Repo().flagStarted = true;
}

void TGErrorRepository::RegisterError(int code, const std::string& message) {
  if (code <= 0 || message.empty())
    throw TGExceptionHelper::CreateException(ERROR_REPOSITORY_CANNOT_REGISTER,
                                             "Cannot register error to repository. Reason: Invalid parameters...");
  // Code 99999 is reserved for the repository's own failures, so it can't be given a template.
  if (code == ERROR_REPOSITORY_CANNOT_REGISTER || Repo().errorRepo.count(code) != 0)
    throw TGExceptionHelper::CreateException(
        ERROR_REPOSITORY_CANNOT_REGISTER, "Cannot register error to repository. Reason: Error code already registered...");
  Repo().errorRepo.emplace(code, message);
}

void TGErrorRepository::RegisterError(const std::map<int, std::string>& errors) {
  if (errors.empty())
    throw TGExceptionHelper::CreateException(ERROR_REPOSITORY_CANNOT_REGISTER,
                                             "Cannot register error to repository. Reason: Invalid parameters...");
  // The map is walked in ascending order of code. With the built-in codes present, registering
  // 9000, 10002 and 20001 together keeps 9000, throws at 10002 and never reaches 20001.
  for (const auto& [code, message] : errors) RegisterError(code, message);
}

std::optional<std::string> TGErrorRepository::GetErrorMessage(int code) {
  // Callers need not start the repository themselves, but a failure of Start passes through this
  // lookup.
  if (!Repo().flagStarted) Start();
  auto it = Repo().errorRepo.find(code);
  if (it == Repo().errorRepo.end()) return std::nullopt;
  return it->second;
}

bool TGErrorRepository::IsStarted() { return Repo().flagStarted; }

// The next GetErrorMessage call registers the built-in codes again; codes added by others have to
// be registered anew.
void TGErrorRepository::ResetForTests() { Repo() = RepositoryState{}; }

// ---- helper ----

namespace {
// "[code] " (built by appending: GCC 12 misreads the chained form as overlapping copies).
std::string CodePrefix(int code) {
  std::string text("[");
  text.append(std::to_string(code));
  text.append("] ");
  return text;
}
}  // namespace

// Builds the message for a code and a source type; a null args pointer stands for the overloads
// without arguments. For code 10007, a type named N.Shop and the argument "Shop" the result is:
// [10007] Service communication adapter is not ready yet for service "Shop" [source:N.Shop].
std::string TGExceptionHelper::SourceMessage(int code, const Common::Type& sourceType, const Args* args) {
  const auto templ = TGErrorRepository::GetErrorMessage(code);
  std::string text = CodePrefix(code);
  // The source and the arguments are left out here, so only the code identifies the failure.
  if (!templ || templ->empty()) return text.append("[message_not_defined]");
  text.append(*templ);
  if (sourceType.IsNull()) {
    text.append(" [source:undefined_source]");
  } else {
    text.append(" [source:");
    text.append(sourceType.FullName());
    text.append("]");
  }
  // The formatter sees the whole text, the type name included. Without arguments it is not run,
  // and a "{0}" in the template stays as written.
  if (args && !args->empty()) return Common::FormatComposite(text, *args);
  return text;
}

// Builds the message for a code and a given text, which serves as the format itself; the map is
// not consulted.
std::string TGExceptionHelper::TextMessage(int code, const std::string& message, const Args* args) {
  std::string text = CodePrefix(code);
  // The prefix ends with a space and this text begins with one, so two stand between them. With
  // the arguments "a" and "b" the result ends in "[message_not_defined] [args:a, b]".
  if (message.empty()) return text.append(" [message_not_defined] ").append(getArgsStr(args));
  // An empty argument list still goes through the formatter, unlike in SourceMessage. The code
  // prefix is kept out of the formatting.
  if (args) return text.append(Common::FormatComposite(message, *args));
  return text.append(message);
}

std::string TGExceptionHelper::CreateErrorMessage(int code, const Common::Type& sourceType) {
  return SourceMessage(code, sourceType, nullptr);
}
std::string TGExceptionHelper::CreateErrorMessage(int code, const Common::Type& sourceType, const Args& args) {
  return SourceMessage(code, sourceType, &args);
}
std::string TGExceptionHelper::CreateErrorMessage(int code, const std::string& message) {
  return TextMessage(code, message, nullptr);
}
std::string TGExceptionHelper::CreateErrorMessage(int code, const std::string& message, const Args& args) {
  return TextMessage(code, message, &args);
}

// The exception is returned, not thrown, so the caller has to write the throw itself.
TGException TGExceptionHelper::CreateException(int code, const Common::Type& sourceType) {
  return TGException(code, SourceMessage(code, sourceType, nullptr));
}
TGException TGExceptionHelper::CreateException(int code, const Common::Type& sourceType, const Args& args) {
  return TGException(code, SourceMessage(code, sourceType, &args));
}
TGException TGExceptionHelper::CreateException(int code, const std::string& message) {
  return TGException(code, TextMessage(code, message, nullptr));
}
TGException TGExceptionHelper::CreateException(int code, const std::string& message, const Args& args) {
  return TGException(code, TextMessage(code, message, &args));
}

namespace {
// The only portable way to read the message behind an exception_ptr is to throw it again and catch
// it. A null pointer, or an exception not derived from std::exception, gives an empty text, which
// TextMessage then reports as not defined.
std::string MessageOf(const std::exception_ptr& e) {
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return {};
  }
}
}  // namespace

TGException TGExceptionHelper::CreateException(int code, std::exception_ptr exception) {
  // The pointer is stored as the root exception, so a handler can still rethrow the original with
  // its own type.
  return TGException(code, TextMessage(code, MessageOf(exception), nullptr), exception);
}
TGException TGExceptionHelper::CreateException(int code, std::exception_ptr exception, const Args& args) {
  // The caught exception's message acts as the format here, so a "{0}" inside it is filled from
  // the arguments.
  return TGException(code, TextMessage(code, MessageOf(exception), &args), exception);
}

std::string TGExceptionHelper::getArgsStr(const Args* args) {
  if (!args || args->empty()) return {};
  std::string out = "[args:";
  for (size_t i = 0; i < args->size(); ++i) {
    // The separator goes before each argument but the first, so none is left hanging at the end.
    if (i) out += ", ";
    out += (*args)[i];
  }
  return out + "]";
}

}  // namespace TarvellGames::Framework::Core
