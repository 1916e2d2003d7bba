// The singleton bases of the managers: `ManagerBase<T>` (created on first use, ended explicitly,
// then made afresh), `ModuleManager<T>` (a manager that the host walks) and `Singleton<T>` (made on
// first use, kept for the whole process). All of this is for the main thread.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/framework/module.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

/// A lazily created per-type singleton with per-frame hooks. `OnDestroy` ends it: it runs
/// `Destroy` (the subclass's teardown), lets go of the instance and turns every reference to it
/// null; the next `Instance` makes a fresh one. T may keep its constructor private if it befriends
/// `ManagerBase<T>`.
template <class T>
class ManagerBase : public velk::Object {
 public:
  /// The current instance, made on first use (and again after it was ended).
  VELK_PROPERTY static T* Instance() {
    if (!m_Handler) m_Handler = velk::Ref<T>(new T());
    return m_Handler.Get();
  }
  /// The current instance, or null: never creates one (for teardown paths).
  VELK_NATIVE static T* TryInstance() { return m_Handler.Get(); }

  virtual void Tick(float deltaTime) {}
  virtual void Update() {}
  virtual void LateUpdate(float deltaTime) {}

  /// Ends this manager: `Destroy`, then the singleton forgets it (only when it is still the
  /// current instance) and every reference to it turns null. Runs once.
  void OnDestroy() override {
    if (_ended) return;
    _ended = true;
    // Keeps the object whole until the frame's end even if the singleton held the last reference.
    velk::Ref<velk::Object> keep(this);
    Destroy();
    if (m_Handler.Raw() == this) m_Handler.Reset();
    velk::Object::Destroy();
  }
  /// The subclass's teardown; empty in the base.
  virtual void Destroy() {}
  void Dispose() { OnDestroy(); }

 protected:
  ManagerBase() = default;

 private:
  inline static velk::Ref<T> m_Handler;
  bool _ended = false;
};

/// A manager that is also a module, so the host (or a world scene manager) can walk it. `End`
/// ends the manager; subclasses put their teardown in `Destroy`.
template <class T>
class ModuleManager : public ManagerBase<T>, public IModuel {
 public:
  using velk::Object::AddRef;
  using velk::Object::IsAlive;
  using velk::Object::Release;

  const velk::Object& ModuleObject() const override { return *this; }
  int16_t index() const override { return _index; }
  void index(int16_t value) override { _index = value; }

  void Start() override {}
  void End() override { this->OnDestroy(); }
  void Pause() override {}
  void Resume() override {}
  void Tick(float deltaTime) override { ManagerBase<T>::Tick(deltaTime); }
  void Update() override { ManagerBase<T>::Update(); }
  void LateUpdate(float deltaTime) override { ManagerBase<T>::LateUpdate(deltaTime); }
  void DebugGUI() override {}

  void OnDestroy() final { ManagerBase<T>::OnDestroy(); }

 protected:
  ModuleManager() = default;

 private:
  int16_t _index = -1;
};

/// A plain singleton made on first use with T's public constructor and kept for the process. T is
/// an object, so that the scripts reach the one instance (by this name) rather than a copy.
template <class T>
class Singleton {
 public:
  VELK_PROPERTY static T* Instance() {
    static_assert(std::is_base_of_v<velk::Object, T>, "a singleton has identity");
    static const velk::Ref<T> instance = velk::MakeRef<T>();
    return instance.Get();
  }
};
