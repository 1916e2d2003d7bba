# Build settings shared by the client and the content build. This file is the one place where they
# are set; override them for a release with -D on the cmake command line, e.g.
#   cmake --preset dev -DVELK_SCRIPT_KEY_HEX=<64 hex digits> -DVELK_ZIP_PASSWORD=<8 characters>
#
#   VELK_SCRIPT_KEY_HEX     32-byte AES-256 key of script bundles and stored patch manifests (hex)
#   VELK_ZIP_PASSWORD       8-character password of the zipped patch manifests on the content server
#   VELK_BUNDLE_OFFSET      length in bytes of the prefix ahead of the data in every content bundle file
#   VELK_KEY_REPLY_MASK_HEX 32-byte mask applied to the game server's key reply (hex)
#   VELK_CLIENT_CONFIG_PUBLIC_KEY_HEX  32-byte Ed25519 public key that signs the client
#                           configuration script (hex); the development key pair comes from the
#                           32-byte seed 646576656c6f706d656e742d636c69656e742d636f6e6669672d736565642100
#
# The defaults below are DEVELOPMENT VALUES: they are public, serve local builds, tests and the sample
# game only, and must be replaced for any build that leaves the studio.
set(VELK_SCRIPT_KEY_HEX "646576656c6f706d656e742d7363726970742d6b65792d6e6f742d7365637274"
    CACHE STRING "Script and manifest key, 64 hex digits (DEVELOPMENT VALUE by default)")
set(VELK_ZIP_PASSWORD "dev-pass" CACHE STRING
    "Password of the zipped patch manifests, 8 characters (DEVELOPMENT VALUE by default)")
set(VELK_BUNDLE_OFFSET "32" CACHE STRING
    "Prefix length of content bundle files in bytes (DEVELOPMENT VALUE by default)")
set(VELK_KEY_REPLY_MASK_HEX "6d61736b2d6f662d7468652d6b65792d7265706c792d6465762d6f6e6c792121"
    CACHE STRING "Mask of the game server's key reply, 64 hex digits (DEVELOPMENT VALUE by default)")

# The seed of the key pair that signs the client configuration is no client setting: only
# velk-content reads it (tools/content), and a release build of the content passes its own.
set(VELK_CLIENT_CONFIG_SIGNING_SEED_HEX
    "646576656c6f706d656e742d636c69656e742d636f6e6669672d736565642100" CACHE STRING
    "Seed of the client configuration's signing key for velk-content, 64 hex digits (DEVELOPMENT VALUE by default)")

set(VELK_CLIENT_CONFIG_PUBLIC_KEY_HEX
    "24d42efbe519af0a1abe037be498bf169ad2b8e4c331abd3e53fe63125f7b8b6" CACHE STRING
    "Public key of the client configuration signature, 64 hex digits (DEVELOPMENT VALUE by default)")

string(LENGTH "${VELK_CLIENT_CONFIG_PUBLIC_KEY_HEX}" _len)
if(NOT _len EQUAL 64 OR NOT VELK_CLIENT_CONFIG_PUBLIC_KEY_HEX MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "VELK_CLIENT_CONFIG_PUBLIC_KEY_HEX must be 64 hexadecimal digits")
endif()
string(LENGTH "${VELK_SCRIPT_KEY_HEX}" _len)
if(NOT _len EQUAL 64 OR NOT VELK_SCRIPT_KEY_HEX MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "VELK_SCRIPT_KEY_HEX must be 64 hexadecimal digits")
endif()
string(LENGTH "${VELK_KEY_REPLY_MASK_HEX}" _len)
if(NOT _len EQUAL 64 OR NOT VELK_KEY_REPLY_MASK_HEX MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "VELK_KEY_REPLY_MASK_HEX must be 64 hexadecimal digits")
endif()
string(LENGTH "${VELK_ZIP_PASSWORD}" _len)
if(NOT _len EQUAL 8 OR NOT VELK_ZIP_PASSWORD MATCHES "^[ -~]+$" OR VELK_ZIP_PASSWORD MATCHES "[\"\\\\]")
  message(FATAL_ERROR "VELK_ZIP_PASSWORD must be 8 printable ASCII characters without quotes")
endif()
if(NOT VELK_BUNDLE_OFFSET MATCHES "^[0-9]+$")
  message(FATAL_ERROR "VELK_BUNDLE_OFFSET must be a non-negative integer")
endif()

if(VELK_SCRIPT_KEY_HEX STREQUAL "646576656c6f706d656e742d7363726970742d6b65792d6e6f742d7365637274")
  set(VELK_DEVELOPMENT_SETTINGS 1)
else()
  set(VELK_DEVELOPMENT_SETTINGS 0)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/core/build_settings.h @ONLY)
