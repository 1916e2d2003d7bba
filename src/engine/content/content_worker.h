// The worker threads that read and decode content off the main thread. Work is run in the order it
// was posted; the threads live for the process.
#pragma once

#include <functional>

namespace velk::detail {

void PostContentWork(std::function<void()> work);

}  // namespace velk::detail
