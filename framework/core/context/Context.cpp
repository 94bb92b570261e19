/*
 * Keeps one process-wide map of named contexts, each a map of boxed values. GetInstance creates or
 * revives the store, CreateContext must add a context before PutBoxed can write to it, and the
 * reads treat an unknown name as missing data. Writes and removals are refused while the store is
 * not initialised.
 */
#include "framework/core/context/Context.h"

namespace TarvellGames::Framework::Context {

namespace {
// The store lives until the process ends; Destroy empties it in place so that
// a reference taken earlier never dangles.
Context* g_instance = nullptr;
// Kept apart from the pointer because the object outlives Destroy: this flag tells GetInstance to
// run Init again on the same object.
bool g_exists = false;
}  // namespace

Context& Context::GetInstance() {
  if (!g_instance) g_instance = new Context();
  if (!g_exists) {
    g_exists = true;
    g_instance->Init();
  }
  return *g_instance;
}

void Context::Destroy() {
  if (!g_instance) return;
  // References to the store stay good, but pointers Find gave into the map do not. Through an old
  // reference, writes fail until GetInstance is called again.
  g_instance->contextMap_.clear();
  g_instance->initialized_ = false;
  g_exists = false;
}

void Context::Init() { initialized_ = true; }

bool Context::CreateContext(const std::string& name, bool forceOverrideFlag) {
  if (name.empty()) return true;
  auto it = contextMap_.find(name);
  if (it != contextMap_.end()) {
    // Assigning a fresh container drops all the old entries while the context keeps its name.
    if (forceOverrideFlag) it->second = Common::KeyValueContainer<std::string, std::any>(name);
    return true;
  }
  contextMap_.emplace(name, Common::KeyValueContainer<std::string, std::any>(name));
  return true;
}

bool Context::HasContext(const std::string& name) const {
  return initialized_ && !name.empty() && contextMap_.count(name) != 0;
}

// Null means absent, while a pointer to an empty any means the key was stored without a value. The
// pointer is good only until the entry is removed or its context is replaced.
const std::any* Context::Find(const std::string& contextName, const std::string& dataKey) const {
  if (contextName.empty() || dataKey.empty()) return nullptr;
  auto it = contextMap_.find(contextName);
  if (it == contextMap_.end()) return nullptr;
  const auto* entry = it->second.Find(dataKey);
  return entry ? &entry->Value() : nullptr;
}

std::any Context::GetData(const std::string& contextName, const std::string& dataKey) const {
  const std::any* v = Find(contextName, dataKey);
  return v ? *v : std::any();
}

bool Context::PutBoxed(const std::string& contextName, const std::string& dataKey, std::any value,
                       bool updateIfExists) {
  if (!initialized_ || contextName.empty() || dataKey.empty()) return false;
  auto it = contextMap_.find(contextName);
  if (it == contextMap_.end()) return false;
  const bool existed = it->second.Contains(dataKey);
  // Past this point the key is new or may be overwritten, so Put does store the value and
  // returning true is accurate.
  if (existed && !updateIfExists) return false;
  it->second.Put(dataKey, std::move(value), updateIfExists);
  return true;
}

void Context::RemoveData(const std::string& contextName, const std::string& dataKey) {
  if (!initialized_ || contextName.empty() || dataKey.empty()) return;
  auto it = contextMap_.find(contextName);
  if (it != contextMap_.end()) it->second.Remove(dataKey);
}

bool Context::ContainsData(const std::string& contextName, const std::string& dataKey) const {
  if (!initialized_ || contextName.empty() || dataKey.empty()) return false;
  auto it = contextMap_.find(contextName);
  return it != contextMap_.end() && it->second.Contains(dataKey);
}

ContextDataBuilder ContextBuilder::BeginContext(const std::string& contextName) {
  Context& context = Context::GetInstance();
  // An empty name creates nothing, and the returned builder's PutData calls then have no effect,
  // since PutBoxed refuses them and the builder ignores the result.
  if (!context.HasContext(contextName)) context.CreateContext(contextName, false);
  return ContextDataBuilder(context, contextName);
}

}  // namespace TarvellGames::Framework::Context
