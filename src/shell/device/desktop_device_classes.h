// Answers from this machine for the platform classes that the device statistics ask through the
// platform bridge when the client runs off the phone: the system's memory and processor utility
// classes, the platform's build information, and the battery service with its sticky broadcast.
// Facts this machine does not have read as 0 or empty, as an unbound class would.
#pragma once

class DesktopDeviceClasses {
 public:
  /// Registers the answers unless the platform is the phone or they are registered already.
  static void EnsureRegistered();
  /// Registers them again (tests that install a device of their own).
  static void Register();
};
