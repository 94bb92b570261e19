/*
 * An interface for objects that check their own content, such as AdapterConfig.
 */
#pragma once

namespace TarvellGames::Framework::Core {

class IValidatable {
 public:
  virtual ~IValidatable() = default;
  virtual bool Validate() const = 0;
};

}  // namespace TarvellGames::Framework::Core
