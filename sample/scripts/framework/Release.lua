-- Settings of a release build, loaded once the entry table is bound. A development build may
-- replace this module to switch on extra checks.
Release = {
  -- Print script-side debug lines to the client's log.
  verboseLog = false,
}

return Release
