// A configuration or data asset: one described object read from its source form, shared by every
// user of the asset and changed in place by them. `Revert` puts the authored values back, and a
// deep copy is there for users that must not share.
//
// Source form: {"format": "velk.data", "version": 1, "type": "<full class name>", "fields": {...}}.
#pragma once

#include <string>
#include <string_view>

#include "engine/content/asset.h"
#include "engine/reflect/macros.h"

namespace velk {

struct ClassInfo;

inline constexpr std::string_view kDataFormat = "velk.data";
inline constexpr int kDataFormatVersion = 1;

/// Makes a described object class by its default constructor. Null, with `error` set, for a class
/// that is not an object class or has none.
Ref<Object> CreateInstance(const ClassInfo& type, std::string& error);

class VELK_REFLECT DataAsset : public Asset {
 public:
  /// Reads a data asset. Null, with `error` set, for damaged text, an unknown class or bad fields.
  static Ref<DataAsset> FromJson(std::string name, std::string_view json, std::string& error);
  /// The source form of a described object. Throws `ArgumentError` for an object without a class
  /// or with a reference that cannot be written.
  static std::string ToJson(const Object& value);

  VELK_NATIVE DataAsset(std::string name, const ClassInfo& type, Ref<Object> value,
                        std::string source);

  VELK_NATIVE const ClassInfo& Type() const { return *_type; }
  /// The shared object; null once the asset is destroyed.
  VELK_PROPERTY Object* GetValue() const { return IsAlive() ? _value.Get() : nullptr; }
  template <class T>
  VELK_NATIVE T* ValueAs() const {
    return Cast<T>(GetValue());
  }
  /// A new object with a copy of the current fields: owned objects are copied, references to
  /// assets are shared.
  Ref<Object> CloneValue() const;
  /// Reads the authored fields into the shared object again.
  bool Revert();

  size_t ByteSize() const override { return _source.size(); }

 protected:
  void OnDestroy() override;

 private:
  const ClassInfo* _type;
  Ref<Object> _value;
  std::string _source;
};

}  // namespace velk
