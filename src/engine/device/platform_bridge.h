// Calls into the platform's own classes by class and method name, and messages from the platform to
// named objects of the game. On a phone the handlers wrap the platform's classes; on desktop the
// layers that need an answer register handlers of their own, and a call that nobody answers fails
// with `BridgeError`, which callers catch. Main thread only, except `PostMessage`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/error.h"

namespace velk {

/// A missing class or method, a handler's failure or a value of the wrong kind.
class BridgeError : public Error {
 public:
  using Error::Error;
};

/// An instance of a platform class. Handlers keep their own state in a subclass.
class BridgeObject {
 public:
  explicit BridgeObject(std::string className) : _className(std::move(className)) {}
  virtual ~BridgeObject() = default;
  const std::string& ClassName() const { return _className; }

 private:
  std::string _className;
};

/// The values that cross the bridge; `std::monostate` is "no value" (void, or a null object).
using BridgeValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                                 std::vector<std::string>, std::shared_ptr<BridgeObject>>;
using BridgeArgs = std::span<const BridgeValue>;

/// The value as `T`; throws `BridgeError` when it holds another kind. Integers widen (int to long)
/// and floats widen (float to double); nothing narrows.
template <class T>
T BridgeAs(const BridgeValue& value);

class PlatformBridge {
 public:
  using StaticHandler = std::function<BridgeValue(BridgeArgs)>;
  using InstanceHandler = std::function<BridgeValue(BridgeObject& self, BridgeArgs)>;
  using Constructor = std::function<std::shared_ptr<BridgeObject>(BridgeArgs)>;
  using MessageReceiver = std::function<void(const std::string& object, const std::string& method,
                                             const std::string& text)>;

  static PlatformBridge& Instance();

  /// Registration replaces an earlier handler of the same name.
  void RegisterStatic(std::string className, std::string method, StaticHandler handler);
  void RegisterInstance(std::string className, std::string method, InstanceHandler handler);
  /// How `NewObject` makes an instance of the class. A class with instance methods but no
  /// constructor gets plain `BridgeObject`s.
  void RegisterConstructor(std::string className, Constructor constructor);
  /// Static fields are read through a handler too.
  void RegisterStaticField(std::string className, std::string field, StaticHandler getter);
  /// Removes every handler of the class.
  void UnregisterClass(std::string_view className);
  bool HasClass(std::string_view className) const;

  /// Each call throws `BridgeError` when nobody answers it or its handler throws (the message names
  /// the class, the method and the cause).
  BridgeValue CallStatic(std::string_view className, std::string_view method, BridgeArgs args = {});
  BridgeValue GetStaticField(std::string_view className, std::string_view field);
  std::shared_ptr<BridgeObject> NewObject(std::string_view className, BridgeArgs args = {});
  BridgeValue CallInstance(BridgeObject& object, std::string_view method, BridgeArgs args = {});

  template <class T>
  T CallStatic(std::string_view className, std::string_view method, BridgeArgs args = {}) {
    return BridgeAs<T>(CallStatic(className, method, args));
  }

  /// Queues a message from the platform for the object named `object`. Any thread.
  void PostMessage(std::string object, std::string method, std::string text);
  /// Runs `action` on the platform's UI thread. On desktop that is the main thread, at the next
  /// `DispatchMessages`, in order with the messages. Any thread.
  void RunOnUiThread(std::function<void()> action);
  /// Where `DispatchMessages` delivers (the scene layer's message to a named object).
  void SetMessageReceiver(MessageReceiver receiver);
  /// Delivers the messages (and runs the actions) queued before this call, in the order posted, on
  /// the calling (main) thread. Those posted meanwhile wait for the next call. A receiver or action
  /// that throws is logged and the rest still run. Without a receiver the messages are dropped with
  /// a warning.
  void DispatchMessages();
  size_t PendingMessages() const;

 private:
  struct Class {
    std::map<std::string, StaticHandler, std::less<>> statics;
    std::map<std::string, StaticHandler, std::less<>> fields;
    std::map<std::string, InstanceHandler, std::less<>> methods;
    Constructor constructor;
  };
  struct Message {
    std::string object;
    std::string method;
    std::string text;
    /// Set for `RunOnUiThread`, which queues no message.
    std::function<void()> action;
  };
  const Class& FindClass(std::string_view className) const;

  std::map<std::string, Class, std::less<>> _classes;
  MessageReceiver _receiver;
  mutable std::mutex _queueMutex;
  std::vector<Message> _queue;
};

}  // namespace velk
