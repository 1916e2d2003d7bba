/*
 * Checks a server certificate with OpenSSL. The input is parsed into a leaf and any intermediates,
 * the roots are loaded from the given file or the system's default paths, and the chain is then
 * verified for the host.
 */
#include "net/web_request_cert.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using ContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

// Frees the certificates along with the stack; freeing the stack alone would leak them.
void FreeChain(STACK_OF(X509) * chain) { sk_X509_pop_free(chain, X509_free); }
using ChainPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeChain>>;

}  // namespace

bool WebRequestCert::ValidateCertificate(std::span<const uint8_t> certificateData) const {
  if (certificateData.empty() || _host.empty()) return false;
  X509Ptr leaf;
  ChainPtr intermediates(sk_X509_new_null());
  // `d2i_X509` advances the pointer it is given, so it gets a copy. PEM text fails here and is
  // tried next.
  const unsigned char* der = certificateData.data();
  leaf.reset(d2i_X509(nullptr, &der, static_cast<long>(certificateData.size())));
  if (!leaf) {
    BIO* bio = BIO_new_mem_buf(certificateData.data(), static_cast<int>(certificateData.size()));
    if (!bio) return false;
    leaf.reset(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    // The first PEM block was the leaf; those after it become intermediates, which help build the
    // chain but are not roots.
    while (X509* next = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      sk_X509_push(intermediates.get(), next);
    }
    BIO_free(bio);
  }
  if (!leaf) return false;

  StorePtr store(X509_STORE_new());
  bool roots = _caFile.empty() ? X509_STORE_set_default_paths(store.get()) == 1
                               : X509_STORE_load_file(store.get(), _caFile.c_str()) == 1;
  if (!roots) return false;
  // Declared last so that it is destroyed first: it refers to the store, leaf and chain without
  // owning them.
  ContextPtr context(X509_STORE_CTX_new());
  if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1) {
    return false;
  }
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set1_host(param, _host.c_str(), _host.size());
  return X509_verify_cert(context.get()) == 1;
}
