#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace TarvellGames::Framework::Core {

// A framework failure: a code (10000 to 10009, 99999 for the error repository)
// and a message built from the code's template, with an optional cause.
class TGException : public std::runtime_error {
 public:
  TGException(int errorCode, const std::string& message, std::exception_ptr rootException = nullptr)
      : std::runtime_error(message), errorCode_(errorCode), rootException_(std::move(rootException)) {}

  int ErrorCode() const { return errorCode_; }
  const std::exception_ptr& RootException() const { return rootException_; }

 private:
  int errorCode_;
  std::exception_ptr rootException_;
};

}  // namespace TarvellGames::Framework::Core

namespace TarvellGames::Framework {
using Core::TGException;
}
