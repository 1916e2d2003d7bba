// A straight progress bar line: stretches its object to a length and tells its material how much
// of it is done.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Material;
}  // namespace velk

class VELK_REFLECT ProcessLine : public velk::Component {
 public:
  void SetLineData(float length, float process);

  VELK_FIELD float accuracy = 1.0f;

 protected:
  void OnCreate() override;

 private:
  velk::Weak<velk::Material> _material;
};
