// Polled HTTP requests. An `HttpClient` drives all of its requests through one multiplexed transfer
// handle that the owning thread polls once a frame; polling never blocks. The process-wide client
// belongs to the main thread; a worker that needs requests of its own makes its own client.
//
//   auto request = HttpClient::Instance().Start({.method = HttpMethod::Head, .url = url});
//   ... each frame: HttpClient::Instance().Poll(); if (request->IsDone()) ...
//
// Server certificates are checked by default (trusted chain, validity, host name). file:// URLs
// read local files through the same interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk {

enum class HttpMethod : uint8_t { Get, Head, Post };

enum class HttpResult : uint8_t {
  /// Not finished (or not started).
  Pending,
  Success,
  /// No answer: name resolution, connection, certificate, transfer or local file errors.
  ConnectionError,
  /// The server answered with a status of 400 or above.
  ProtocolError,
  /// The time-out ran out before the transfer ended.
  TimedOut,
  /// `Abort` was called.
  Aborted,
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequestSpec {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  /// Extra request headers, sent in this order.
  HttpHeaders headers;
  /// The body of a POST and its content type (none: no body and no type).
  std::vector<uint8_t> body;
  std::string contentType;
  /// Asks for the bytes from this offset on ("Range: bytes=N-"). With `appendToFile`, a 206 answer
  /// is appended to the file, and a 200 answer (the server ignored the range) restarts the file;
  /// the same holds for a "Range" header given in `headers`.
  std::optional<int64_t> rangeFrom;
  /// The whole transfer's limit; zero means none.
  std::chrono::milliseconds timeout{0};
  /// Empty: the body is collected in memory. Otherwise it goes to this file, and only a successful
  /// answer's body does: an error page never lands in the file.
  std::string bodyFile;
  /// Appends to `bodyFile`, keeping what was written when the request fails or is aborted (for
  /// resuming). Without it the body goes to a temporary file that replaces `bodyFile` only when the
  /// request succeeds, so a failed or aborted download leaves the old file as it was.
  bool appendToFile = false;
  /// A file of trusted root certificates used in place of the system's (tests, private servers).
  std::string caFile;
};

class HttpClient;

/// One request. Shared by the client (while it runs) and the caller; all access is from the
/// thread that polls its client.
class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const HttpRequestSpec& Spec() const { return _spec; }

  bool IsDone() const { return _result != HttpResult::Pending; }
  HttpResult Result() const { return _result; }
  bool Succeeded() const { return _result == HttpResult::Success; }
  /// Empty on success; otherwise what went wrong, in a sentence.
  const std::string& ErrorText() const { return _errorText; }

  /// The last HTTP status seen (0 before one arrived, and for file:// URLs).
  long ResponseCode() const { return _responseCode; }
  /// The headers of the final answer, in the order received.
  const HttpHeaders& ResponseHeaders() const { return _responseHeaders; }
  /// The last header of that name, compared ignoring case.
  std::optional<std::string> ResponseHeader(std::string_view name) const;

  /// Received body bytes of this transfer (not counting a file's resumed part).
  uint64_t ReceivedBytes() const { return _receivedBytes; }
  /// This transfer's length when the server told it, else -1.
  int64_t ExpectedBytes() const { return _expectedBytes; }
  /// 0 to 1: received over expected bytes; 1 once done with success, 0 when the length is unknown.
  float Progress() const;

  /// The body collected in memory; for a file request, the body of an error answer.
  const std::vector<uint8_t>& Body() const { return _body; }
  std::string BodyText() const { return std::string(_body.begin(), _body.end()); }

  /// Ends a running request at once with `Aborted`. Nothing when done.
  void Abort();

 private:
  friend class HttpClient;
  struct Transfer;
  explicit HttpRequest(HttpRequestSpec spec);
  /// Ends the request with `result`: closes or moves its body file and frees the transfer.
  void Complete(HttpResult result, std::string errorText);
  /// Ends the request from the transfer's own outcome.
  void CompleteTransfer(int curlCode);
  /// The transfer's callbacks for header lines and body bytes.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  /// Prepares the transfer; false (and done) when the request cannot start.
  bool Prepare();
  /// Decides where the body goes once the answer's status is known.
  bool StartBody();

  HttpRequestSpec _spec;
  HttpResult _result = HttpResult::Pending;
  std::string _errorText;
  long _responseCode = 0;
  std::string _statusLine;
  HttpHeaders _responseHeaders;
  uint64_t _receivedBytes = 0;
  int64_t _expectedBytes = -1;
  std::vector<uint8_t> _body;
  std::unique_ptr<Transfer> _transfer;
  HttpClient* _client = nullptr;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// The main thread's client, made on first use.
  static HttpClient& Instance();
  /// The main thread's client when it exists (for teardown).
  static HttpClient* TryInstance();

  /// Starts a request; it advances only in `Poll`. A spec that cannot start (no URL, a body file
  /// that cannot be opened) gives a request that is already done with `ConnectionError`.
  std::shared_ptr<HttpRequest> Start(HttpRequestSpec spec);
  /// Moves every running request on as far as it can without waiting, and finishes those that
  /// ended. Call once a frame (or more often).
  void Poll();
  /// Requests started and not yet finished.
  size_t ActiveCount() const;

  /// Runs one request to its end on the calling thread, blocking it (a HEAD before a download, a
  /// short POST at start-up). Never use it from the frame loop without a short time-out.
  static std::shared_ptr<HttpRequest> RunBlocking(HttpRequestSpec spec);

 private:
  friend class HttpRequest;
  void Detach(HttpRequest& request);

  void* _multi = nullptr;
  std::vector<std::shared_ptr<HttpRequest>> _active;
};

}  // namespace velk
