#pragma once
// The service lifecycle. Service interfaces derive virtually from IService, so
// that a class may implement several of them and still be one service:
//
//   class IAudio : public virtual IService { ... };
//   class IMusicAudio : public virtual IAudio { ... };
#include <cstdint>
#include <memory>

namespace TarvellGames::Framework::Services {

class IService {
 public:
  virtual ~IService() = default;
  virtual void Awake() = 0;
  virtual void Start() = 0;
  virtual void Destroy() = 0;
};

// Marks the game's services (they implement IService directly).
class IProvider : public virtual IService {};

// Hands a loaded service another service after loading.
template <class TProviderType>
class IHasOPDependency {
 public:
  virtual ~IHasOPDependency() = default;
  virtual void RegisterProvider(std::shared_ptr<TProviderType> provider) = 0;
};

enum class EnumServiceStatus : int32_t {
  NOT_STARTED = 0,
  AWAKING = 1,
  AWAKE = 2,
  STARTING = 3,
  STARTED = 4,
  DESTROYING = 5,
  DESTROYED = 6,
};

}  // namespace TarvellGames::Framework::Services
