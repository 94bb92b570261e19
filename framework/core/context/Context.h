#pragma once
// The framework's process-wide store of values: a context name selects a
// context, a data key a value in it. Values are boxed in std::any; a typed read
// of the wrong type reads as missing. Within a context the first value written
// under a key stays unless the writer asks to overwrite it.
//
//   ContextBuilder::Create().BeginContext("ctx/coreapp")
//       .PutData("tgappid", "sowmerea").PutData("bundlebuildnumber", 0);
//   std::optional<std::string> id = Context::GetInstance().GetData<std::string>("ctx/coreapp", "tgappid");
#include <any>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <string>
#include <unordered_map>

#include "framework/core/common/KeyValueContainer.h"

namespace TarvellGames::Framework::Context {

// Boxes a value for the store: text literals become std::string, nullptr an
// empty value, anything else is kept as its own type.
template <class T>
std::any Box(T&& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, std::any>)
    return std::forward<T>(value);
  else if constexpr (std::is_same_v<D, std::nullptr_t>)
    return std::any();
  else if constexpr (std::is_array_v<std::remove_reference_t<T>>)
    return std::any(std::string(value));
  else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
    return value ? std::any(std::string(value)) : std::any();
  else
    return std::any(D(std::forward<T>(value)));
}

class Context {
 public:
  // The store; the first call creates and initialises it.
  static Context& GetInstance();
  // Forgets every context: the next GetInstance starts from an empty store.
  static void Destroy();

  void Init();
  bool IsInitialized() const { return initialized_; }

  // Always true. An empty name does nothing; an existing context keeps its
  // contents unless forceOverrideFlag replaces it by an empty one.
  bool CreateContext(const std::string& name, bool forceOverrideFlag = false);
  bool HasContext(const std::string& name) const;

  // The stored value (itself possibly empty), or an empty any when the names are
  // empty, the context does not exist or the key is absent.
  std::any GetData(const std::string& contextName, const std::string& dataKey) const;
  // The value as T, or nothing when it is missing or of another type.
  template <class T>
  std::optional<T> GetData(const std::string& contextName, const std::string& dataKey) const {
    const std::any* v = Find(contextName, dataKey);
    if (!v) return std::nullopt;
    if (const T* p = std::any_cast<T>(v)) return *p;
    return std::nullopt;
  }

  // Writes into an existing context only (it never creates one). A new key is
  // added; an existing key is overwritten only when updateIfExists is set.
  // Returns whether the value was written. A text literal is stored as std::string.
  template <class T>
  bool PutData(const std::string& contextName, const std::string& dataKey, T&& value, bool updateIfExists) {
    return PutBoxed(contextName, dataKey, Box(std::forward<T>(value)), updateIfExists);
  }
  void RemoveData(const std::string& contextName, const std::string& dataKey);
  // True for a key stored with an empty value too.
  bool ContainsData(const std::string& contextName, const std::string& dataKey) const;

  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

 private:
  Context() = default;
  const std::any* Find(const std::string& contextName, const std::string& dataKey) const;
  bool PutBoxed(const std::string& contextName, const std::string& dataKey, std::any value, bool updateIfExists);

  bool initialized_ = false;
  std::unordered_map<std::string, Common::KeyValueContainer<std::string, std::any>> contextMap_;
};

class ContextBuilder;

// Writes into one context; every call returns the builder so that calls chain.
class ContextDataBuilder {
 public:
  ContextDataBuilder(Context& context, std::string contextName)
      : context_(&context), contextName_(std::move(contextName)) {}

  template <class T>
  ContextDataBuilder& PutData(const std::string& dataKey, T&& data, bool updateIfExists = false) {
    context_->PutData(contextName_, dataKey, std::forward<T>(data), updateIfExists);
    return *this;
  }
  ContextDataBuilder& RemoveData(const std::string& dataKey) {
    context_->RemoveData(contextName_, dataKey);
    return *this;
  }
  // The writer is stateless, so a new one stands for the one that began this context.
  ContextBuilder EndContext() const;
  const std::string& contextName() const { return contextName_; }

 private:
  Context* context_;
  std::string contextName_;
};

class ContextBuilder {
 public:
  static ContextBuilder Create() { return ContextBuilder(); }
  // Creates the context unless it exists (an existing one keeps its contents).
  ContextDataBuilder BeginContext(const std::string& contextName);
};

inline ContextBuilder ContextDataBuilder::EndContext() const { return ContextBuilder(); }

// A service's context definition: writes its defaults, then says whether the
// context is usable.
class ISubContextDef {
 public:
  virtual ~ISubContextDef() = default;
  virtual void Init() = 0;
  virtual bool Validate(std::string& notValidatedReason) = 0;
};

}  // namespace TarvellGames::Framework::Context
