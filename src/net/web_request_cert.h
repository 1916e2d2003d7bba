// The certificate check that the SDK layer's web requests install: the server's certificate (with
// the intermediates it sent) must lead to a trusted root, be within its validity period and be
// issued for the requested host.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class WebRequestCert {
 public:
  /// `host` is the requested host name; `caFile` replaces the system's trusted roots when given.
  explicit WebRequestCert(std::string host, std::string caFile = {})
      : _host(std::move(host)), _caFile(std::move(caFile)) {}

  /// `certificateData`: the server's certificate, DER, or PEM with its chain behind it.
  bool ValidateCertificate(std::span<const uint8_t> certificateData) const;

 private:
  std::string _host;
  std::string _caFile;
};
