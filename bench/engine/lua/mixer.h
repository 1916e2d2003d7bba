// The bound class that the call benchmark drives.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Bench {

class VELK_REFLECT Mixer : public velk::Object {
 public:
  double Mix(double a, double b);
};

}  // namespace Bench
