/*
 * Issues small certificates with OpenSSL and checks which of them WebRequestCert accepts for a
 * host. Issue builds and signs a certificate, and Pem and Der turn it into the bytes handed to the
 * validator. The trusted root reaches the validator through a temporary PEM file, which has to
 * exist until the last case has run.
 */
#include "net/web_request_cert.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

/// A certificate for `name`, signed by `issuerKey` (with `issuer`'s name; itself when null),
/// valid from `fromDays` to `toDays` around now.
Cert Issue(const std::string& name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca,
           long fromDays = -1, long toDays = 30) {
  // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  // Static, so that certificates from the same issuer get different serial numbers.
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // Days become seconds relative to now: -30 and -1 give a certificate that ended yesterday, while
  // the defaults start yesterday and end in 30 days.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  // The subject must be filled in by now, because a self-signed certificate copies it as its
  // issuer. The issuer and issuerKey arguments belong together: null for both means self-signed.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject);
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  const std::string alt = "DNS:" + name;
  // An authority may sign certificates and gets no host name; its empty value is skipped in the
  // loop. Other certificates carry the host as a DNS alternative name.
  const std::pair<int, std::string> extensions[] = {
      {NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE"},
      {NID_key_usage, ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature"},
      {NID_subject_alt_name, ca ? "" : alt},
  };
  for (const auto& [nid, value] : extensions) {
    if (value.empty()) continue;
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers the fields set above; a later change would
  // invalidate it.
  X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The data pointer refers to memory owned by the BIO, so the text is copied before BIO_free.
  std::string text(data, static_cast<size_t>(size));
  BIO_free(bio);
  return text;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Der(X509* cert) {
  unsigned char* data = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, and the caller must release it
  // with OPENSSL_free.
  const int size = i2d_X509(cert, &data);
  Bytes bytes(data, data + size);
  OPENSSL_free(data);
  return bytes;
}

TEST(WebRequestCert, OnlyAChainToATrustedRootForTheRequestedHostWithinItsDatesPasses) {
  const Key rootKey = NewKey();
  const Cert root = Issue("Velk Test Root", rootKey.get(), nullptr, nullptr, true);
  const std::string roots =
      (std::filesystem::temp_directory_path() / "velk-cert-test-roots.pem").string();
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // validator is given its path.
  std::ofstream(roots) << Pem(root.get());

  const Key key = NewKey();
  const Cert good = Issue("game.test", key.get(), root.get(), rootKey.get(), false);
  const Cert expired = Issue("game.test", key.get(), root.get(), rootKey.get(), false, -30, -1);
  const Cert selfSigned = Issue("game.test", key.get(), nullptr, nullptr, false);
  const Key strangerKey = NewKey();
  const Cert stranger = Issue("Other Root", strangerKey.get(), nullptr, nullptr, true);
  // Same host, key and dates as the good certificate; it differs in its signer, which is absent
  // from the roots file.
  const Cert foreign = Issue("game.test", key.get(), stranger.get(), strangerKey.get(), false);

  struct Case {
    const char* what;
    std::string host;
    Bytes certificate;
    bool accepted;
  };
  const Case cases[] = {
      {"issued by the trusted root", "game.test", AsBytes(Pem(good.get())), true},
      {"the same in DER", "game.test", Der(good.get()), true},
      {"for another host", "other.test", AsBytes(Pem(good.get())), false},
      {"past its dates", "game.test", AsBytes(Pem(expired.get())), false},
      {"self-signed", "game.test", AsBytes(Pem(selfSigned.get())), false},
      {"issued by an untrusted root", "game.test", AsBytes(Pem(foreign.get())), false},
      {"not a certificate", "game.test", AsBytes("-----BEGIN CERTIFICATE-----\nxx"), false},
      {"nothing", "game.test", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebRequestCert(c.host, roots).ValidateCertificate(c.certificate), c.accepted)
        << c.what;
  }
  std::filesystem::remove(roots);
}

}  // namespace
