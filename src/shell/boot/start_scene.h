// The start scene "Start": the scene the client opens with, and the one that the returns to login
// load again. It holds the boot object and is built from the built-in resource "Start" (a scene
// source file shipped with the program).
#pragma once

namespace StartScene {

inline constexpr const char* kName = "Start";

/// Makes "Start" loadable.
void Register();

}  // namespace StartScene
