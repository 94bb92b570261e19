/*
 * Builds a context's tree of values and keeps the process-wide register that finds contexts by
 * name. Reads, writes and listener calls go through GetDataNode, which walks down from the root
 * and creates missing nodes, so a listener may register before its value exists. Loading a record
 * turns its fields into single writes, so listeners hear of them one field at a time. A lookup
 * that finds no live context searches the scene and then looks once more.
 */
#include "game/presentation/binding/Context.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Console.h"
#include "platform/scene/Engine.h"

namespace TarvellGames::DataBinding::Core {

// The root takes contextName at first use; a later change of the name does not reach its id.
DataNode& Context::Root() {
  if (!root_) root_ = std::make_unique<DataNode>("context." + contextName, nullptr);
  return *root_;
}

void Context::SetValue(const std::string& path, const Value& value) { GetDataNode(path).SetValue(value); }

Value Context::GetValue(const std::string& path) { return GetDataNode(path).GetValue(); }

Value Context::RegisterListener(const std::string& path, const ValueListener& listener) {
  DataNode& node = GetDataNode(path);
  node.AddListener(listener);
  return node.GetValue();
}

void Context::DeregisterListener(const std::string& path, const ValueListener& listener) {
  GetDataNode(path).RemoveListener(listener);
}

void Context::LoadObjectsIntoContext(const std::string& path, const std::vector<RecordFields>& objects) {
  for (size_t i = 0; i < objects.size(); ++i) LoadObjectIntoContext(path + "." + std::to_string(i), objects[i]);
}

// Lower-cases the whole path, the caller's prefix included: "Shop.0" with the field "Price" writes
// "shop.0.price". Node lookup compares exact case, so readers need the lower-case form.
void Context::LoadObjectIntoContext(const std::string& path, const RecordFields& data) {
  for (const auto& field : data) {
    std::string fieldPath = path + "." + field.name;
    std::transform(fieldPath.begin(), fieldPath.end(), fieldPath.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (auto* v = std::get_if<Value>(&field.value)) {
      // A null field is skipped and its node keeps the earlier value; null elements of a
      // collection are written.
      if (!v->isNull()) SetValue(fieldPath, *v);
    } else {
      const auto& items = std::get<std::vector<Value>>(field.value);
      for (size_t i = 0; i < items.size(); ++i) SetValue(fieldPath + "." + std::to_string(i), items[i]);
    }
  }
}

// ---- manager ----

ContextManager& ContextManager::Inst() {
  static ContextManager* contextManager = new ContextManager();  // lives until the process ends
  return *contextManager;
}

Context* ContextManager::operator[](const std::string& id) {
  auto it = registeredContexts.find(id);
  if (it != registeredContexts.end()) {
    if (auto* c = it->second.get()) return c;
    registeredContexts.erase(it);
  }
  SearchScene();
  it = registeredContexts.find(id);
  return it != registeredContexts.end() ? it->second.get() : nullptr;
}

void ContextManager::Init() { SearchScene(); }

void ContextManager::SearchScene() {
  for (auto* c : Platform::Engine::Current().scene().FindObjectsOfType<Context>()) {
    Platform::Console::Log("Found and registered context with name: " + c->contextName + " in ContextManager");
    RegisterContext(c->contextName, c);
  }
}

// The first live context under a name keeps it; an entry whose context is gone, or was null, is
// replaced.
bool ContextManager::RegisterContext(const std::string& id, Context* context) {
  auto it = registeredContexts.find(id);
  if (it != registeredContexts.end() && it->second) {
    Platform::Console::LogWarning("Warning: Context with id: " + id + " has already been registered.");
    return false;
  }
  registeredContexts[id] = context ? context->ref<Context>() : Platform::Ref<Context>();
  return true;
}

// Removes only the entry: a later lookup registers the context again if the scene search still
// finds it.
bool ContextManager::DeregisterContext(const std::string& id) {
  auto it = registeredContexts.find(id);
  if (it == registeredContexts.end()) {
    Platform::Console::LogWarning("Warning: Context with id: " + id + " has not been registered.");
    return false;
  }
  registeredContexts.erase(it);
  return true;
}

}  // namespace TarvellGames::DataBinding::Core
