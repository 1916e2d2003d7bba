// Gives the scripts an empty method to patch, so that they can tell whether method patching works.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT TestHotFixAvalible : public velk::Object {
 public:
  VELK_PROPERTY static TestHotFixAvalible* Instance();
  /// Does nothing unless a script patch replaces it.
  void Test();
};
