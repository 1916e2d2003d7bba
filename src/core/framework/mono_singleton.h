// A singleton component: found in the loaded scenes, or made on first use on an object of its own,
// named after the type, under the persistent root object "Boot".
#pragma once

#include <string>
#include <typeinfo>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace singleton_detail {
/// The short name of a C++ type: without namespaces or template arguments.
std::string ShortTypeName(const std::type_info& type);
/// The persistent root "Boot", made (and kept across scene loads) when there is none.
velk::Transform* BootRoot();
}  // namespace singleton_detail

template <class T>
class MonoSingleton : public velk::Component {
 public:
  /// The instance, found or made on first use; scripts read it as the property `Instance`.
  VELK_PROPERTY static T* Instance() {
    if (T* current = mInstance.Get()) return current;
    if (T* found = velk::SceneObject::FindObjectOfType<T>()) {
      mInstance = found;
      return found;
    }
    velk::SceneObject* object =
        velk::SceneObject::Create(singleton_detail::ShortTypeName(typeid(T)));
    T* created = object->AddComponent<T>();
    mInstance = created;
    object->GetTransform()->SetParent(singleton_detail::BootRoot());
    return created;
  }
  /// The current instance, or null: never creates one.
  static T* TryInstance() { return mInstance.Get(); }

  virtual void Init() {}
  virtual void Dispose() {}
  /// Only forces creation through `Instance`.
  void Startup() {}

  /// Ends the singleton: `Dispose`, the current instance's component, then this object.
  void DestroySelf() {
    Dispose();
    if (T* current = mInstance.Get()) current->Destroy();
    mInstance.Reset();
    if (velk::SceneObject* object = GetSceneObject()) object->Destroy();
  }

 protected:
  void OnCreate() override {
    if (!mInstance) mInstance = static_cast<T*>(this);
    GetSceneObject()->KeepAcrossSceneLoads();
    Init();
  }

 private:
  inline static velk::Weak<T> mInstance;
};
