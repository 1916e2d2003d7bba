/*
 * Routes calls by class and method name to registered handlers, and queues messages and actions
 * until the main thread dispatches them. A call looks up its class, then the handler, copies the
 * handler and runs it under a guard that turns standard exceptions into `BridgeError`. Results
 * travel as `BridgeValue`, which `BridgeAs` unpacks with a few widening conversions. The mutex
 * covers the queue alone; the handler tables and the receiver belong to the main thread.
 */
#include "engine/device/platform_bridge.h"

#include "engine/base/log.h"

namespace velk {
namespace {

const char* KindName(const BridgeValue& value) {
  // The names stand in the order of the `BridgeValue` alternatives, since the variant's index
  // picks one. A new alternative needs its name at the same position.
  static constexpr const char* kNames[] = {"nothing", "bool",   "int",         "long",  "float",
                                           "double",  "string", "string list", "object"};
  return kNames[value.index()];
}

template <class T>
const char* WantedName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  if constexpr (std::is_same_v<T, int32_t>) return "int";
  if constexpr (std::is_same_v<T, int64_t>) return "long";
  if constexpr (std::is_same_v<T, float>) return "float";
  if constexpr (std::is_same_v<T, double>) return "double";
  if constexpr (std::is_same_v<T, std::string>) return "string";
  if constexpr (std::is_same_v<T, std::vector<std::string>>) return "string list";
  if constexpr (std::is_same_v<T, std::shared_ptr<BridgeObject>>) return "object";
  return "?";
}

/// Runs a handler and turns whatever it throws into a `BridgeError` naming the call.
template <class F>
BridgeValue Guarded(std::string_view className, std::string_view name, F&& call) {
  try {
    return call();
  } catch (const BridgeError&) {
    // A handler may itself call the bridge. The inner call's error goes on unchanged, so that its
    // message still names the call that failed.
    throw;
  } catch (const std::exception& error) {
    throw BridgeError(fmt::format("{}.{} failed: {}", className, name, error.what()));
  }
}

}  // namespace

template <class T>
T BridgeAs(const BridgeValue& value) {
  // An exact match comes first; the branches below exist just for the types that accept a second
  // kind.
  if (const T* exact = std::get_if<T>(&value)) return *exact;
  if constexpr (std::is_same_v<T, int64_t>) {
    // An int32_t 7 is read as int64_t 7, while asking for int32_t when an int64_t is held throws
    // even if the number would fit.
    if (const auto* narrow = std::get_if<int32_t>(&value)) return *narrow;
  }
  if constexpr (std::is_same_v<T, double>) {
    if (const auto* narrow = std::get_if<float>(&value)) return *narrow;
  }
  if constexpr (std::is_same_v<T, std::shared_ptr<BridgeObject>>) {
    // "No value" doubles as a null object, so callers asking for an object must be ready for a
    // null pointer.
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
  }
  throw BridgeError(fmt::format("a {} was expected, not a {}", WantedName<T>(), KindName(value)));
}

// The template's body is in this file, so other files link against these instantiations. A new
// kind of value needs a line here too.
template bool BridgeAs<bool>(const BridgeValue&);
template int32_t BridgeAs<int32_t>(const BridgeValue&);
template int64_t BridgeAs<int64_t>(const BridgeValue&);
template float BridgeAs<float>(const BridgeValue&);
template double BridgeAs<double>(const BridgeValue&);
template std::string BridgeAs<std::string>(const BridgeValue&);
template std::vector<std::string> BridgeAs<std::vector<std::string>>(const BridgeValue&);
template std::shared_ptr<BridgeObject> BridgeAs<std::shared_ptr<BridgeObject>>(const BridgeValue&);

PlatformBridge& PlatformBridge::Instance() {
  // The bridge is never deleted, so destructors of other static objects can still use it while the
  // program ends.
  static PlatformBridge* bridge = new PlatformBridge;
  return *bridge;
}

void PlatformBridge::RegisterStatic(std::string className, std::string method,
                                    StaticHandler handler) {
  // Indexing creates the class entry on its first registration of whatever sort, and from then on
  // `HasClass` is true for it.
  _classes[std::move(className)].statics.insert_or_assign(std::move(method), std::move(handler));
}

void PlatformBridge::RegisterInstance(std::string className, std::string method,
                                      InstanceHandler handler) {
  _classes[std::move(className)].methods.insert_or_assign(std::move(method), std::move(handler));
}

void PlatformBridge::RegisterConstructor(std::string className, Constructor constructor) {
  _classes[std::move(className)].constructor = std::move(constructor);
}

void PlatformBridge::RegisterStaticField(std::string className, std::string field,
                                         StaticHandler getter) {
  _classes[std::move(className)].fields.insert_or_assign(std::move(field), std::move(getter));
}

void PlatformBridge::UnregisterClass(std::string_view className) {
  // The map's transparent comparison lets a string_view be looked up without building a string,
  // and the erase goes through the iterator found.
  auto it = _classes.find(className);
  if (it != _classes.end()) _classes.erase(it);
}

bool PlatformBridge::HasClass(std::string_view className) const {
  return _classes.find(className) != _classes.end();
}

// The reference points into the map and ends with `UnregisterClass`, so callers copy what they
// need from it before they run a handler.
const PlatformBridge::Class& PlatformBridge::FindClass(std::string_view className) const {
  auto it = _classes.find(className);
  if (it == _classes.end()) throw BridgeError(fmt::format("no class {}", className));
  return it->second;
}

BridgeValue PlatformBridge::CallStatic(std::string_view className, std::string_view method,
                                       BridgeArgs args) {
  const Class& found = FindClass(className);
  auto it = found.statics.find(method);
  if (it == found.statics.end()) {
    throw BridgeError(fmt::format("no static method {}.{}", className, method));
  }
  // A copy keeps the handler alive if it re-registers its own name.
  StaticHandler handler = it->second;
  // `args` is a view of the caller's values, valid during the call; a handler that wants to keep
  // one must copy it.
  return Guarded(className, method, [&] { return handler(args); });
}

BridgeValue PlatformBridge::GetStaticField(std::string_view className, std::string_view field) {
  const Class& found = FindClass(className);
  auto it = found.fields.find(field);
  if (it == found.fields.end()) {
    throw BridgeError(fmt::format("no static field {}.{}", className, field));
  }
  StaticHandler getter = it->second;
  // A field takes no arguments, so its getter is given an empty span.
  return Guarded(className, field, [&] { return getter({}); });
}

std::shared_ptr<BridgeObject> PlatformBridge::NewObject(std::string_view className,
                                                        BridgeArgs args) {
  const Class& found = FindClass(className);
  // A class that is registered without a constructor yields a plain object that carries its name,
  // and `args` are ignored. An unknown class has already thrown.
  if (!found.constructor) return std::make_shared<BridgeObject>(std::string(className));
  Constructor constructor = found.constructor;
  // `Guarded` returns a `BridgeValue`, so the pointer is wrapped here and unpacked on the next
  // line. That std::get finds its kind even when the pointer is null.
  BridgeValue made = Guarded(className, "<init>", [&] { return BridgeValue(constructor(args)); });
  auto object = std::get<std::shared_ptr<BridgeObject>>(made);
  if (!object) throw BridgeError(fmt::format("{}.<init> made no object", className));
  return object;
}

BridgeValue PlatformBridge::CallInstance(BridgeObject& object, std::string_view method,
                                         BridgeArgs args) {
  // The object carries just its class name, so the handler is looked up anew at each call, and the
  // call throws once that class is unregistered.
  const Class& found = FindClass(object.ClassName());
  auto it = found.methods.find(method);
  if (it == found.methods.end()) {
    throw BridgeError(fmt::format("no method {}.{}", object.ClassName(), method));
  }
  InstanceHandler handler = it->second;
  return Guarded(object.ClassName(), method, [&] { return handler(object, args); });
}

void PlatformBridge::PostMessage(std::string object, std::string method, std::string text) {
  std::lock_guard lock(_queueMutex);
  _queue.push_back({std::move(object), std::move(method), std::move(text)});
}

void PlatformBridge::RunOnUiThread(std::function<void()> action) {
  // `DispatchMessages` tells actions from messages by whether `action` is set; an empty one would
  // pass for a message without names.
  if (!action) return;
  std::lock_guard lock(_queueMutex);
  _queue.push_back({{}, {}, {}, std::move(action)});
}

void PlatformBridge::SetMessageReceiver(MessageReceiver receiver) {
  _receiver = std::move(receiver);
}

void PlatformBridge::DispatchMessages() {
  std::vector<Message> batch;
  {
    std::lock_guard lock(_queueMutex);
    // The swap keeps the lock short and lets handlers post without deadlock. With A and B queued,
    // if A posts C, then A and B run now and C lands in the emptied queue for the next call.
    batch.swap(_queue);
  }
  for (const Message& message : batch) {
    if (message.action) {
      try {
        message.action();
      } catch (const std::exception& error) {
        LogError("an action for the UI thread failed: {}", error.what());
      }
      continue;
    }
    // The receiver is tested per message, because an action earlier in the batch may have set or
    // cleared it.
    if (!_receiver) {
      LogWarning("platform message {}.{} dropped: nobody receives messages", message.object,
                 message.method);
      continue;
    }
    // The copy stays alive if the receiver replaces itself through `SetMessageReceiver`; the next
    // message then goes to the new one.
    MessageReceiver receiver = _receiver;
    try {
      receiver(message.object, message.method, message.text);
    } catch (const std::exception& error) {
      LogError("platform message {}.{} failed: {}", message.object, message.method, error.what());
    }
  }
}

size_t PlatformBridge::PendingMessages() const {
  std::lock_guard lock(_queueMutex);
  // A batch being dispatched has already left the queue and is not counted.
  return _queue.size();
}

}  // namespace velk
