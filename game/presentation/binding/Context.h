#pragma once
// The binding context: a named tree of values at dotted paths ("player.gold"),
// which writers fill and binding components follow. A scene component; the
// process-wide ContextManager finds contexts by name.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/presentation/binding/DataNode.h"
#include "game/presentation/binding/Value.h"
#include "platform/scene/Scene.h"

namespace TarvellGames::DataBinding::Core {

// A record's public fields as LoadObjectIntoContext walks them: a value, or the
// elements of a collection field.
struct RecordField {
  std::string name;
  std::variant<Value, std::vector<Value>> value;
};
using RecordFields = std::vector<RecordField>;

class Context : public Platform::Component {
 public:
  std::string contextName;  // set in the scene

  const std::string& ContextName() const { return contextName; }
  // The root node ("context." + the name); its id is never part of a path.
  DataNode& Root();
  virtual void Init() {}

  DataNode& GetDataNode(const std::string& path) { return Root().FindDataNode(path); }
  virtual void SetValue(const std::string& path, const Value& value);
  template <class T>
  T GetValue(const std::string& path) {
    return GetDataNode(path).GetValue<T>();
  }
  virtual Value GetValue(const std::string& path);
  // Adds the listener at the path and returns the value there, to show at once.
  virtual Value RegisterListener(const std::string& path, const ValueListener& listener);
  virtual void DeregisterListener(const std::string& path, const ValueListener& listener);

  // Writes records field by field below a path (field paths in lower case).
  void LoadObjectsIntoContext(const std::string& path, const std::vector<RecordFields>& objects);
  void LoadObjectIntoContext(const std::string& path, const RecordFields& data);

 private:
  std::unique_ptr<DataNode> root_;
};

class ContextManager {
 public:
  static ContextManager& Inst();

  // The context registered under the name; on a miss, the loaded scene is
  // searched and every active context found is registered. Null when none.
  Context* operator[](const std::string& id);
  void Init();
  bool RegisterContext(const std::string& id, Context* context);
  bool DeregisterContext(const std::string& id);

 private:
  ContextManager() = default;
  void SearchScene();
  // Contexts are held weakly: one whose object was destroyed counts as absent.
  std::map<std::string, Platform::Ref<Context>> registeredContexts;
};

}  // namespace TarvellGames::DataBinding::Core
