#pragma once
// Failures of the entity-component layer. Each carries a message and a hint
// that says how to avoid it; what() is the message, a line break, the hint.
#include <stdexcept>
#include <string>

namespace Platform::Ecs {

class EcsError : public std::runtime_error {
 public:
  EcsError(const std::string& message, const std::string& hint)
      : std::runtime_error(hint.empty() ? message : message + "\n" + hint), message_(message), hint_(hint) {}
  const std::string& message() const { return message_; }
  const std::string& hint() const { return hint_; }

 private:
  std::string message_;
  std::string hint_;
};

// Adding a component to a slot that is filled.
class EntityAlreadyHasComponentError : public EcsError {
  using EcsError::EcsError;
};
// Reading or removing a component from an empty slot.
class EntityDoesNotHaveComponentError : public EcsError {
  using EcsError::EcsError;
};
// Changing an entity that is destroyed (or being destroyed).
class EntityIsNotEnabledError : public EcsError {
  using EcsError::EcsError;
};
// A group asked for its single entity holds more than one.
class GroupSingleEntityError : public EcsError {
  using EcsError::EcsError;
};
// An entity that the pool does not hold (destroyed, or of another pool).
class PoolDoesNotContainEntityError : public EcsError {
  using EcsError::EcsError;
};
// A pool set up with names or types that do not fit its number of ids, or a
// component id out of range.
class PoolSetupError : public EcsError {
  using EcsError::EcsError;
};

}  // namespace Platform::Ecs
