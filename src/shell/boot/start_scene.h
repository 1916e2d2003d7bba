// The start scene "Start": the scene the client opens with, and the one the returns to login load
// again. It holds the boot object.
#pragma once

namespace StartScene {

inline constexpr const char* kName = "Start";

/// Makes "Start" loadable.
void Register();

}  // namespace StartScene
