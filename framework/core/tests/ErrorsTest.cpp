/*
 * Pins down how numbered errors turn into message text and exceptions. TGErrorRepository maps
 * codes to templates and starts itself at the first lookup; TGExceptionHelper joins the code, a
 * template or free text, the arguments and the source type into one line, and wraps it in a
 * TGException that can carry a cause. FormatComposite, the placeholder rules, is tested on its
 * own. The repository is static, so the tests that touch it use a fixture that resets it. Expected
 * strings are compared exactly, including their spaces.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/common/Format.h"
#include "framework/core/common/Type.h"
#include "framework/core/errors/TGErrors.h"

using namespace TarvellGames::Framework;
using namespace TarvellGames::Framework::Core;
using TarvellGames::Framework::Common::Type;

// Declared outside the anonymous namespace, because its full name is expected to be the bare class
// name.
class OrderProvider {};  // a type of the global namespace

namespace TarvellGames::Framework::Core::App {
// Supplies a nested name, whose :: separators are expected to appear as dots in FullName.
class TGApp {};
}  // namespace TarvellGames::Framework::Core::App

namespace {

class ErrorsTest : public ::testing::Test {
 protected:
  // The reset leaves the repository not started, which the first test checks before its first
  // lookup.
  void SetUp() override { TGErrorRepository::ResetForTests(); }
  void TearDown() override { TGErrorRepository::ResetForTests(); }
};

TEST_F(ErrorsTest, EveryCoreCodeHasItsTemplate) {
  // Compared character by character, so a change of wording in the templates has to be made here
  // as well.
  const std::vector<std::pair<int, std::string>> expected = {
      {10000, "An exception occured! Details: {0}"},
      {10001, "Context parameters are not configured properly for service \"{0}\"."},
      {10002, "Somebody is trying to access \"{0}\" but service key not found or service is not ready yet."},
      {10003, "Service has dependency to \"{0}\" but cannot dependent service is null or not initialized."},
      {10004, "Service SDK \"{0}\" is not properly configured. Breaking the service initialization."},
      {10005, "Service SDK sub context cannot be validated. Details: {0}"},
      {10006, "Cannot validate parameters passed. Details: {0}"},
      {10007, "Service communication adapter is not ready yet for service \"{0}\""},
      {10008, "An exception occured during service adapter remote call. (details: \"{0}\")"},
      {10009, "Exception occured during http adapter remote call. (details: \"{0}\")"},
  };
  EXPECT_FALSE(TGErrorRepository::IsStarted());
  for (const auto& [code, text] : expected) EXPECT_EQ(TGErrorRepository::GetErrorMessage(code), text) << code;
  EXPECT_TRUE(TGErrorRepository::IsStarted());  // the first lookup started it
  // The loop would miss a code that has a template but no row here; comparing the sizes catches
  // it.
  EXPECT_EQ(TGCoreErrors::ERROR_MESSAGE_MAP().size(), expected.size());
  EXPECT_EQ(TGErrorRepository::GetErrorMessage(7), std::nullopt);
}

TEST_F(ErrorsTest, MessagesFromTemplates) {
  using Args = std::vector<std::string>;
  struct Case {
    int code;
    Type source;
    // Null selects the overload without arguments, while a pointer to an empty list passes one.
    // Both leave {0} in the text.
    const Args* args;
    std::string message;
  };
  const Args x{"X"}, provider{"OrderProvider"}, none{};
  // A code without a template gives only the marker and drops source and arguments, as both rows
  // for 7 show. A known code ends with its source, and a null Type prints as undefined_source.
  const std::vector<Case> cases = {
      {7, Type::Of<OrderProvider>(), nullptr, "[7] [message_not_defined]"},
      {7, Type(), &x, "[7] [message_not_defined]"},
      {10001, Type(), &x,
       "[10001] Context parameters are not configured properly for service \"X\". [source:undefined_source]"},
      {10002, Type::Of<OrderProvider>(), &provider,
       "[10002] Somebody is trying to access \"OrderProvider\" but service key not found or service is not ready "
       "yet. [source:OrderProvider]"},
      {10004, Type::Of<App::TGApp>(), nullptr,
       "[10004] Service SDK \"{0}\" is not properly configured. Breaking the service initialization. "
       "[source:TarvellGames.Framework.Core.App.TGApp]"},
      {10004, Type::Of<App::TGApp>(), &none,
       "[10004] Service SDK \"{0}\" is not properly configured. Breaking the service initialization. "
       "[source:TarvellGames.Framework.Core.App.TGApp]"},
  };
  for (const auto& c : cases) {
    const std::string m = c.args ? TGExceptionHelper::CreateErrorMessage(c.code, c.source, *c.args)
                                 : TGExceptionHelper::CreateErrorMessage(c.code, c.source);
    EXPECT_EQ(m, c.message) << c.code;
  }
}

TEST_F(ErrorsTest, MessagesFromTexts) {
  // An empty text still takes its place between two spaces, so the double space and, without
  // arguments, the trailing space belong to the result. With no placeholder to fill, the arguments
  // are listed at the end instead.
  EXPECT_EQ(TGExceptionHelper::CreateErrorMessage(7, std::string(), {"a", "b"}), "[7]  [message_not_defined] [args:a, b]");
  EXPECT_EQ(TGExceptionHelper::CreateErrorMessage(7, std::string()), "[7]  [message_not_defined] ");
  EXPECT_EQ(TGExceptionHelper::CreateErrorMessage(7, "v{0}-{1}", {"a", "b"}), "[7] va-b");
  // Without an argument list the placeholder is left as it stands.
  EXPECT_EQ(TGExceptionHelper::CreateErrorMessage(7, "left {0} alone"), "[7] left {0} alone");
  EXPECT_EQ(TGExceptionHelper::getArgsStr({}), "");
  EXPECT_EQ(TGExceptionHelper::getArgsStr(nullptr), "");
  EXPECT_EQ(TGExceptionHelper::getArgsStr({"one"}), "[args:one]");
}

TEST_F(ErrorsTest, BracesInMessagesNeverThrow) {
  // A JSON body inside a message: unknown placeholders and stray braces stay as text.
  const std::string json = R"({"status":"error","list":[{1},{}]} {0} {5} {x} }{)";
  std::string m;
  EXPECT_NO_THROW(m = TGExceptionHelper::CreateErrorMessage(10008, json, {"arg"}));
  // With one argument only {0} is replaced. The indexes 1 and 5 are out of range, {} and {x} hold
  // no number, and the closing }{ is not a placeholder, so all of these stay as text.
  EXPECT_EQ(m, R"([10008] {"status":"error","list":[{1},{}]} arg {5} {x} }{)");
  // Here the braces come in through the argument. Inserted text is not scanned again, so its {0}
  // and {1} survive.
  EXPECT_NO_THROW(m = TGExceptionHelper::CreateErrorMessage(10000, Type(), {"{0}{1}}"}));
  EXPECT_EQ(m, "[10000] An exception occured! Details: {0}{1}} [source:undefined_source]");
  auto e = TGExceptionHelper::CreateException(10009, std::make_exception_ptr(std::runtime_error("bad {reply}")), {});
  EXPECT_EQ(std::string(e.what()), "[10009] bad {reply}");
}

TEST(FormatCompositeTest, PlaceholdersAlignmentAndEscapes) {
  using TarvellGames::Framework::Common::FormatComposite;
  const std::vector<std::string> args = {"a", "bc"};
  // A positive width pads on the left and a negative one on the right: "bc" in width 4 gives two
  // spaces before or after it. Doubled braces become single ones, and the part after a colon is
  // ignored for these strings. What does not name an existing argument stays as written, including
  // {99999999999}, which is too large for a 32-bit index.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{0}{1}{0}", "abca"},   {"{{0}}", "{0}"},      {"[{1,4}]", "[  bc]"}, {"[{1,-4}]", "[bc  ]"},
      {"{0:x}", "a"},          {"{2}", "{2}"},        {"{", "{"},            {"}", "}"},
      {"{0", "{0"},            {"{ 0}", "{ 0}"},      {"{-1}", "{-1}"},      {"{99999999999}", "{99999999999}"},
  };
  for (const auto& [format, out] : cases) EXPECT_EQ(FormatComposite(format, args), out) << format;
}

TEST_F(ErrorsTest, ExceptionsCarryCodeMessageAndCause) {
  auto e = TGExceptionHelper::CreateException(10002, Type::Of<OrderProvider>(), {"OrderProvider"});
  EXPECT_EQ(e.ErrorCode(), 10002);
  EXPECT_EQ(e.RootException(), nullptr);
  EXPECT_NE(std::string(e.what()).find("[source:OrderProvider]"), std::string::npos);
  auto cause = std::make_exception_ptr(std::out_of_range("index 4"));
  auto wrapped = TGExceptionHelper::CreateException(10000, cause);
  EXPECT_EQ(std::string(wrapped.what()), "[10000] index 4");
  // Equal exception pointers refer to the same exception object, so the cause is kept itself and
  // not rebuilt from its message.
  EXPECT_EQ(wrapped.RootException(), cause);
  EXPECT_EQ(std::string(TGExceptionHelper::CreateException(10006, "plain").what()), "[10006] plain");
  // A cause without a message reads as not defined.
  auto silent = TGExceptionHelper::CreateException(10000, std::make_exception_ptr(42));
  // The thrown int is no std::exception and offers no text, so the message takes the form of an
  // empty one, trailing space included.
  EXPECT_EQ(std::string(silent.what()), "[10000]  [message_not_defined] ");
}

// Runs f and expects the repository's own error, code 99999, with the given reason. If f returns
// normally the failure is recorded without a throw, so the catch below does not see it. An
// exception of another type leaves this helper and fails the test.
void ExpectRepositoryError(const std::function<void()>& f, const std::string& reason) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const TGException& e) {
    EXPECT_EQ(e.ErrorCode(), 99999);
    EXPECT_EQ(std::string(e.what()), "[99999] Cannot register error to repository. Reason: " + reason);
  }
}

TEST_F(ErrorsTest, RepositoryRefusesBadAndDuplicateRegistrations) {
  // Needed first: the start registers the core codes, and without it 10000 would still be free.
  TGErrorRepository::Start();
  const std::string duplicate = "Error code already registered...";
  const std::string invalid = "Invalid parameters...";
  ExpectRepositoryError([] { TGErrorRepository::RegisterError(10000, "again"); }, duplicate);
  // 99999 is not among the ten core templates, yet it is taken once the repository has started.
  ExpectRepositoryError([] { TGErrorRepository::RegisterError(99999, "repo"); }, duplicate);
  ExpectRepositoryError([] { TGErrorRepository::RegisterError(0, "zero"); }, invalid);
  ExpectRepositoryError([] { TGErrorRepository::RegisterError(-3, "negative"); }, invalid);
  ExpectRepositoryError([] { TGErrorRepository::RegisterError(5, ""); }, invalid);
  ExpectRepositoryError([] { TGErrorRepository::RegisterError(std::map<int, std::string>{}); }, invalid);
  EXPECT_EQ(TGErrorRepository::GetErrorMessage(10000), "An exception occured! Details: {0}");
  EXPECT_EQ(TGErrorRepository::GetErrorMessage(5), std::nullopt);
  // A map registers in turn: entries before the failure stay.
  ExpectRepositoryError(
      [] { TGErrorRepository::RegisterError(std::map<int, std::string>{{20, "twenty"}, {21, ""}, {22, "x"}}); },
      invalid);
  EXPECT_EQ(TGErrorRepository::GetErrorMessage(20), "twenty");
  // The map is walked in ascending order: 20 is stored, 21 fails on its empty text, and 22 is not
  // reached.
  EXPECT_EQ(TGErrorRepository::GetErrorMessage(22), std::nullopt);
  EXPECT_EQ(TGExceptionHelper::CreateErrorMessage(20, Type()), "[20] twenty [source:undefined_source]");
  // Starting again changes nothing.
  EXPECT_NO_THROW(TGErrorRepository::Start());
}

TEST_F(ErrorsTest, FailedStartPassesOnAndStaysNotStarted) {
  // Registering does not start the repository, otherwise this line would already fail as a
  // duplicate. The clash comes when Start registers its own 10005.
  TGErrorRepository::RegisterError(10005, "taken before the start");
  ExpectRepositoryError([] { TGErrorRepository::Start(); }, "Error code already registered...");
  EXPECT_FALSE(TGErrorRepository::IsStarted());
}

TEST(TypeTest, FullAndShortNames) {
  EXPECT_EQ(Type::Of<OrderProvider>().FullName(), "OrderProvider");
  EXPECT_EQ(Type::Of<App::TGApp>().FullName(), "TarvellGames.Framework.Core.App.TGApp");
  EXPECT_EQ(Type::Of<App::TGApp>().Name(), "TGApp");
  EXPECT_TRUE(Type().IsNull());
  EXPECT_FALSE(Type::Of<OrderProvider>().IsNull());
  // Equality goes by the type described, so both ways of making a Type agree.
  EXPECT_EQ(Type::Of<OrderProvider>(), Type(typeid(OrderProvider)));
}

}  // namespace
