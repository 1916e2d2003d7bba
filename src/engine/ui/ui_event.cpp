/*
 * Logs a listener's exception by rethrowing it, which works only inside a catch block, as in
 * `UIEvent::Invoke`.
 */
#include "engine/ui/ui_event.h"

#include <exception>

#include "engine/base/log.h"

namespace velk::ui_event_detail {

void LogListenerError() {
  try {
    throw;
  } catch (const std::exception& error) {
    LogError("a listener of a control's event failed: {}", error.what());
  } catch (...) {
    LogError("a listener of a control's event failed");
  }
}

}  // namespace velk::ui_event_detail
