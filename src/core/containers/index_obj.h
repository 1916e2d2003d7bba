// The slot-index contract of objects kept in a `FastList<T>`: each object carries its own slot
// number, so membership tests and removal search nothing.
#pragma once

#include <cstdint>

#include "engine/base/object.h"

namespace com::VELK::FastGeneric {

/// An object that knows its slot in the one `FastList` it belongs to; -1 when it is in none.
class IIndexObj {
 public:
  virtual ~IIndexObj() = default;
  virtual int16_t index() const = 0;
  virtual void index(int16_t value) = 0;
};

/// The ready-made base of objects that live in a `FastList`. Subclasses may override the setter to
/// react to index changes.
class IndexObj : public velk::Object, public IIndexObj {
 public:
  int16_t index() const override { return _index; }
  void index(int16_t value) override { _index = value; }

 protected:
  int16_t _index = -1;
};

}  // namespace com::VELK::FastGeneric
