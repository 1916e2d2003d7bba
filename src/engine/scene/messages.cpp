// Messages to an object's components by method name, through their class tables.
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/log.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"

namespace velk {

bool SceneObject::SendMessage(std::string_view method, std::string_view text) {
  if (!IsAlive()) detail::ThrowNullReference(typeid(SceneObject).name());
  // A handler may release the last outside reference to this object, whose name is still read
  // after the loop.
  Ref<SceneObject> keep(this);
  bool received = false;
  for (Component* component : GetAllComponents()) {
    if (!component->IsAlive()) continue;
    const ClassInfo* info = ClassOf(component);
    if (!info) continue;
    for (const MethodInfo& overload : info->FindMethodsInChain(method)) {
      // Only instance methods with no parameter or a single one qualify; one that takes a string
      // or string view gets the text, and one without parameters ignores it.
      if (overload.IsStatic() || overload.params.size() > 1) continue;
      // Copied anew for each overload, so a handler that changes its string doesn't alter what the
      // next component receives.
      std::string textCopy(text);
      std::string_view textView = textCopy;
      void* arguments[1] = {nullptr};
      if (overload.params.size() == 1) {
        const ValueKind kind = overload.params[0].type->kind;
        if (kind == ValueKind::String) {
          arguments[0] = &textCopy;
        } else if (kind == ValueKind::StringView) {
          arguments[0] = &textView;
        } else {
          continue;
        }
      }
      const TypeDesc* result = overload.result;
      // Rounds up to leave room for the result at maximum alignment: with 16-byte units, a 20-byte
      // result gets two.
      std::vector<std::max_align_t> storage(
          result ? (result->size + sizeof(std::max_align_t)) / sizeof(std::max_align_t) : 1);
      // An inherited method needs the pointer for the class that declares it, not for the
      // component's own class.
      const ClassInfo* declaring = overload.owner ? overload.owner : info;
      overload.invoke(declaring->FromObject(component), arguments, storage.data());
      if (result && result->ops && result->ops->destroy) result->ops->destroy(storage.data());
      received = true;
      // At most one overload runs per component, but the remaining components still get the
      // message.
      break;
    }
  }
  if (!received) LogWarning("'{}' has no receiver for the message {}", _name, method);
  return received;
}

}  // namespace velk
