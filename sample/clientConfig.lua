-- The client configuration: settings the studio can change without an update. The content server
-- offers it signed; the client runs it only when the signature is the studio's.
ClientConfig = {
  loaded = true,
  -- Seconds between two checks of the offered content version while the game runs.
  versionCheckSeconds = 600,
}
