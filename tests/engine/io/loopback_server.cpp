#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fstream>
#include <stdexcept>

namespace velk::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

// BIO_get_mem_data gives a pointer into the BIO's own memory, so the bytes are copied into the
// string before the BIO is freed.
std::string ToPem(int (*write)(BIO*, void*), void* object) {
  BIO* bio = BIO_new(BIO_s_mem());
  write(bio, object);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  std::string pem(data, size_t(length));
  BIO_free(bio);
  return pem;
}

// The certificate is passed as both issuer and subject because it signs itself. The "hash" value
// for the key identifier is computed from the subject's public key, so that key must be set before
// this is called.
void AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("cannot make a certificate extension");
  // X509_add_ext stores a copy, at the end of the list for -1, so the extension made here must
  // still be freed.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

void LoadCertificate(asio::ssl::context& context, const TestCertificate& tls) {
  context.use_certificate(asio::buffer(tls.certificatePem), asio::ssl::context::pem);
  context.use_private_key(asio::buffer(tls.keyPem), asio::ssl::context::pem);
}

/// A lingering time of zero turns the socket's last close into a reset.
void ResetAtClose(tcp::socket& socket) {
  beast::error_code ignored;
  socket.set_option(asio::socket_base::linger(true, 0), ignored);
}

// Serves one request per connection, on a plain socket or a TLS stream alike. No answer is sent
// unless the handler writes one. The functions put in the exchange refer to the stream, so they
// must not be kept after the handler returns.
template <class Stream>
void RunHttp(Stream& stream, const LoopbackServer::HttpHandler& handler,
             const std::function<void()>& waitForStop) {
  beast::flat_buffer buffer;
  http::request<http::string_body> request;
  beast::error_code error;
  http::read(stream, buffer, request, error);
  if (error) return;
  LoopbackServer::HttpExchange exchange;
  exchange.method = std::string(request.method_string());
  exchange.target = std::string(request.target());
  // HTTP header names ignore case, so lower case gives handlers one spelling to look up:
  // "Content-Length" is found as "content-length". If a name comes twice, the value met last
  // stays.
  for (const auto& field : request) {
    std::string name(field.name_string());
    for (char& c : name)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    exchange.headers[name] = std::string(field.value());
  }
  exchange.body = request.body();
  exchange.write = [&stream](std::string_view bytes) {
    beast::error_code writeError;
    // asio::write goes on until the whole range is sent or an error occurs, so true means that no
    // part was left out.
    asio::write(stream, asio::buffer(bytes.data(), bytes.size()), writeError);
    return !writeError;
  };
  exchange.waitForStop = waitForStop;
  exchange.resetAtEnd = [&stream] { ResetAtClose(beast::get_lowest_layer(stream)); };
  handler(exchange);
}

// Reads the upgrade request itself instead of leaving that to accept, because the offered
// subprotocols must be known before the answer is made.
template <class Stream>
void RunEcho(Stream& stream) {
  beast::flat_buffer buffer;
  http::request<http::string_body> request;
  beast::error_code error;
  http::read(stream, buffer, request, error);
  if (error) return;
  // The websocket layer only refers to the stream, so code below can still write to the connection
  // underneath it.
  websocket::stream<Stream&> ws(stream);
  std::string offered(request[http::field::sec_websocket_protocol]);
  // An offer of "chat, other" has its comma at 4 and gives "chat". Without a comma find returns
  // npos and the whole offer is taken; an empty offer stays empty and adds no header to the
  // answer.
  std::string chosen = offered.substr(0, offered.find(','));
  ws.set_option(websocket::stream_base::decorator([chosen](websocket::response_type& response) {
    if (!chosen.empty()) response.set(http::field::sec_websocket_protocol, chosen);
  }));
  ws.accept(request, error);
  if (error) return;
  for (;;) {
    beast::flat_buffer message;
    ws.read(message, error);
    if (error) return;
    std::string text = beast::buffers_to_string(message.data());
    bool binary = ws.got_binary();
    // The control words count only in text messages; the same bytes sent as binary are echoed.
    if (!binary && text == "bye") {
      ws.close(websocket::close_reason(websocket::close_code(4000)), error);
      return;
    }
    if (!binary && text == "reset") {
      ResetAtClose(beast::get_lowest_layer(stream));
      return;
    }
    if (!binary && text == "short") {
      // A binary frame that announces 100 bytes and brings 10.
      const std::string frame = std::string("\x82\x64") + std::string(10, 'x');
      // Sent on the stream below ws, since ws would frame these bytes with a correct header of its
      // own. The return then ends the connection 90 bytes early.
      asio::write(stream, asio::buffer(frame), error);
      return;
    }
    ws.binary(binary);
    if (text.rfind("frag:", 0) == 0) {
      // The 35 characters of "frag:two fragments make one message" give half = 17, so 17 go out in
      // a frame not marked final and 18 in the final one.
      size_t half = text.size() / 2;
      ws.write_some(false, asio::buffer(text.data(), half), error);
      ws.write_some(true, asio::buffer(text.data() + half, text.size() - half), error);
    } else {
      ws.write(asio::buffer(text), error);
    }
    if (error) return;
  }
}

}  // namespace

TestCertificate TestCertificate::Make(const std::string& folder) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Validity starts an hour in the past, so a small clock difference cannot make the certificate
  // "not yet valid".
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(certificate, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  AddExtension(certificate, NID_subject_key_identifier, "hash");
  // The signature covers the fields and extensions above, so it has to come after them.
  X509_sign(certificate, key, EVP_sha256());

  TestCertificate made;
  made.certificatePem =
      ToPem([](BIO* bio, void* x) { return PEM_write_bio_X509(bio, static_cast<X509*>(x)); },
            certificate);
  made.keyPem = ToPem(
      [](BIO* bio, void* k) {
        return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0,
                                        nullptr, nullptr);
      },
      key);
  X509_free(certificate);
  EVP_PKEY_free(key);
  made.caFile = folder + "/test-ca.pem";
  // The temporary stream is closed at the end of this statement, so the file is written out before
  // its path reaches the caller.
  std::ofstream(made.caFile) << made.certificatePem;
  return made;
}

struct LoopbackServer::Impl {
  int listenFd = -1;
  std::thread acceptor;
  std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::vector<std::thread> threads;
  // Descriptors whose connection is still being served, guarded by mutex like stopping and
  // threads.
  std::vector<int> liveFds;

  void WaitForStop() {
    std::unique_lock lock(mutex);
    // The condition also covers a stop that came before the wait began, whose notification would
    // otherwise be missed.
    stopped.wait(lock, [this] { return stopping; });
  }
};

LoopbackServer::LoopbackServer() : _impl(std::make_unique<Impl>()) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is zero, so bind lets the kernel choose a free one and getsockname reads
  // it back. As the socket already listens here, clients can connect before the accept thread
  // runs.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  _impl->listenFd = fd;
  _port = ntohs(address.sin_port);
}

// Shutting the sockets down makes blocked reads, writes and the accept return, and the
// notification frees handlers in WaitForStop. Without these steps the joins could wait forever.
LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(_impl->mutex);
    _impl->stopping = true;
    for (int fd : _impl->liveFds)
      ::shutdown(fd, SHUT_RDWR);
  }
  _impl->stopped.notify_all();
  ::shutdown(_impl->listenFd, SHUT_RDWR);
  // The acceptor goes first, as it alone adds to threads. The joins run without the mutex, because
  // each ending connection thread needs it to remove its descriptor.
  if (_impl->acceptor.joinable()) _impl->acceptor.join();
  for (auto& thread : _impl->threads)
    thread.join();
  ::close(_impl->listenFd);
}

// Call it once per server: assigning to a std::thread that is still joinable terminates the
// process.
void LoopbackServer::Serve(std::function<void(int fd)> connection) {
  _impl->acceptor = std::thread([this, connection = std::move(connection)] {
    for (;;) {
      int fd = ::accept4(_impl->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      // Taken only after accept returns, so the lock is not held while waiting for a client. A
      // connection that arrives during the stop is seen here and closed.
      std::lock_guard lock(_impl->mutex);
      if (fd < 0 || _impl->stopping) {
        if (fd >= 0) ::close(fd);
        return;
      }
      ++_connections;
      _impl->liveFds.push_back(fd);
      _impl->threads.emplace_back([this, fd, connection] {
        connection(fd);
        std::lock_guard lock(_impl->mutex);
        // Removed and closed under one lock, so the destructor cannot shut down a number that the
        // system has meanwhile given to something else.
        std::erase(_impl->liveFds, fd);
        ::close(fd);
      });
    }
  });
}

std::unique_ptr<LoopbackServer> LoopbackServer::Http(HttpHandler handler,
                                                     const TestCertificate* tls) {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer());
  // Connection threads may use this plain pointer because the destructor joins them before _impl
  // is destroyed. The certificate is copied, so the caller's need not outlive the call.
  Impl* impl = server->_impl.get();
  std::optional<TestCertificate> certificate;
  if (tls) certificate = *tls;
  server->Serve([impl, handler = std::move(handler), certificate](int fd) {
    asio::io_context io;
    // The asio socket closes the descriptor it owns, so it gets a duplicate, and fd stays open for
    // Serve to close. Both name the same socket, so a shutdown on fd also ends blocking calls made
    // here.
    tcp::socket socket(io, tcp::v4(), ::dup(fd));
    auto waitForStop = [impl] { impl->WaitForStop(); };
    if (!certificate) {
      RunHttp(socket, handler, waitForStop);
      return;
    }
    asio::ssl::context context(asio::ssl::context::tls_server);
    LoadCertificate(context, *certificate);
    asio::ssl::stream<tcp::socket&> stream(socket, context);
    beast::error_code error;
    stream.handshake(asio::ssl::stream_base::server, error);
    if (!error) RunHttp(stream, handler, waitForStop);
  });
  return server;
}

// Needs no waitForStop: an idle echo connection sits in a read, which the destructor's shutdown
// makes fail.
std::unique_ptr<LoopbackServer> LoopbackServer::WebSocketEcho(const TestCertificate* tls) {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer());
  std::optional<TestCertificate> certificate;
  if (tls) certificate = *tls;
  server->Serve([certificate](int fd) {
    asio::io_context io;
    tcp::socket socket(io, tcp::v4(), ::dup(fd));
    if (!certificate) {
      RunEcho(socket);
      return;
    }
    asio::ssl::context context(asio::ssl::context::tls_server);
    LoadCertificate(context, *certificate);
    asio::ssl::stream<tcp::socket&> stream(socket, context);
    beast::error_code error;
    stream.handshake(asio::ssl::stream_base::server, error);
    if (!error) RunEcho(stream);
  });
  return server;
}

// Response(200, "OK", "ok") gives the status line, "Content-Length: 2", "Connection: close", an
// empty line and "ok". Extra headers are given without a line end, which is added here.
std::string LoopbackServer::Response(int status, std::string_view reason, std::string_view body,
                                     const std::vector<std::string>& extraHeaders) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "Connection: close\r\n";
  for (const auto& header : extraHeaders)
    text += header + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

}  // namespace velk::testing
