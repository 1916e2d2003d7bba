// The tip window of a device that cannot run the game: one notice and a button that quits. The
// built-in resource "UI/UITip" holds it; a window that names no button gets a plain one.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Button;
}

class VELK_REFLECT UITip : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* kNotice =
      "This device cannot run the game.\nIts graphics do not offer what the game needs.";

  VELK_FIELD velk::Weak<velk::Button> btn;

  /// Quits the application.
  void Quit();

 protected:
  void Start() override;

 private:
  void BuildWindow();
};
