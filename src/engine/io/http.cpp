#include "engine/io/http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/io/file_io.h"

namespace velk {
namespace {

constexpr long kMaxRedirects = 8;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                           text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::unique_ptr<HttpClient>& TheClient() {
  static std::unique_ptr<HttpClient> client;
  return client;
}

}  // namespace

/// The libcurl side of a running request: the easy handle, its header list and the body file.
struct HttpRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  int fd = -1;
  /// The file being written when it is not `bodyFile` itself (a replacing download).
  std::string tempPath;
  /// Why the body could not be stored, when it could not.
  std::string writeError;
  bool bodyStarted = false;
  bool bodyToFile = false;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
    if (fd >= 0) ::close(fd);
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
  }
};

HttpRequest::HttpRequest(HttpRequestSpec spec) : _spec(std::move(spec)) {}

HttpRequest::~HttpRequest() = default;

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
  for (auto it = _responseHeaders.rbegin(); it != _responseHeaders.rend(); ++it) {
    if (EqualsNoCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

float HttpRequest::Progress() const {
  if (_result == HttpResult::Success) return 1.0f;
  if (_expectedBytes <= 0) return 0.0f;
  return std::min(1.0f, float(double(_receivedBytes) / double(_expectedBytes)));
}

void HttpRequest::Abort() {
  if (IsDone()) return;
  HttpClient* client = std::exchange(_client, nullptr);
  if (client && _transfer) curl_multi_remove_handle(client->_multi, _transfer->easy);
  Complete(HttpResult::Aborted, "the request was aborted");
  if (client) client->Detach(*this);  // may free this request: nothing may follow
}

bool HttpRequest::Prepare() {
  InitCurlOnce();
  if (_spec.url.empty()) {
    Complete(HttpResult::ConnectionError, "the request has no URL");
    return false;
  }
  _transfer = std::make_unique<Transfer>();
  Transfer& t = *_transfer;
  t.easy = curl_easy_init();
  if (!t.easy) {
    Complete(HttpResult::ConnectionError, "cannot make a transfer handle");
    return false;
  }
  CURL* easy = t.easy;
  curl_easy_setopt(easy, CURLOPT_URL, _spec.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Local files only by asking for them: a server's redirect can never reach one.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (_spec.timeout.count() > 0) {
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(_spec.timeout.count()));
  }
  if (!_spec.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, _spec.caFile.c_str());

  for (const auto& [name, value] : _spec.headers) {
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  }
  switch (_spec.method) {
    case HttpMethod::Get:
      break;
    case HttpMethod::Head:
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      break;
    case HttpMethod::Post:
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(_spec.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                       _spec.body.empty() ? "" : reinterpret_cast<const char*>(_spec.body.data()));
      // No 100-continue round trip before the body.
      t.headers = curl_slist_append(t.headers, "Expect:");
      if (!_spec.contentType.empty()) {
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + _spec.contentType).c_str());
      }
      break;
  }
  if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
  std::string range;
  if (_spec.rangeFrom) {
    range = fmt::format("{}-", *_spec.rangeFrom);
    curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
  }

  if (!_spec.bodyFile.empty() && _spec.method != HttpMethod::Head) {
    try {
      CreateFolders(std::filesystem::path(_spec.bodyFile).parent_path().string());
    } catch (const IoError& error) {
      Complete(HttpResult::ConnectionError, error.what());
      return false;
    }
    // Body files count with the file fault injector, so that tests can fail each open and write.
    if (FileFaults::Hit()) {
      errno = EIO;
      t.fd = -1;
    } else if (_spec.appendToFile) {
      t.fd = ::open(_spec.bodyFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    } else {
      std::string pattern = _spec.bodyFile + ".part-XXXXXX";
      t.fd = ::mkstemp(pattern.data());
      if (t.fd >= 0) {
        t.tempPath = pattern;
        ::fchmod(t.fd, 0644);
      }
    }
    if (t.fd < 0) {
      Complete(HttpResult::ConnectionError, fmt::format("cannot open {}: {}", _spec.bodyFile,
                                                        std::generic_category().message(errno)));
      return false;
    }
  }
  return true;
}

size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& request = *static_cast<HttpRequest*>(self);
  size_t length = size * count;
  std::string_view line = Trim(std::string_view(data, length));
  if (line.substr(0, 5) == "HTTP/") {
    // Each answer (a redirect, an interim 100) starts its own header block.
    request._statusLine = std::string(line);
    request._responseHeaders.clear();
    return length;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return length;
  request._responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))),
                                        std::string(Trim(line.substr(colon + 1))));
  return length;
}

namespace {

// The first byte of a "Content-Range: bytes FIRST-LAST/TOTAL" header; -1 when there is none.
int64_t PartialStart(const std::optional<std::string>& contentRange) {
  if (!contentRange) return -1;
  std::string_view text = *contentRange;
  constexpr std::string_view kUnit = "bytes ";
  if (text.substr(0, kUnit.size()) != kUnit) return -1;
  text.remove_prefix(kUnit.size());
  int64_t first = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), first);
  if (error != std::errc() || end == text.data() + text.size() || *end != '-') return -1;
  return first;
}

}  // namespace

bool HttpRequest::StartBody() {
  Transfer& t = *_transfer;
  t.bodyStarted = true;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &_responseCode);
  t.bodyToFile = t.fd >= 0 && _responseCode < 400;
  // A server that ignores the range sends the whole body: start the file again.
  bool rangeAsked =
      _spec.rangeFrom
          ? *_spec.rangeFrom > 0
          : std::any_of(_spec.headers.begin(), _spec.headers.end(),
                        [](const auto& header) { return EqualsNoCase(header.first, "Range"); });
  bool rangeIgnored = rangeAsked && _responseCode == 200;
  if (t.bodyToFile && _spec.appendToFile && rangeIgnored && ::ftruncate(t.fd, 0) != 0) {
    t.writeError = fmt::format("cannot restart {}: {}", _spec.bodyFile,
                               std::generic_category().message(errno));
    return false;
  }
  // A partial answer is appended only when it starts where the file ends; any other would
  // corrupt the file.
  if (t.bodyToFile && _spec.appendToFile && _responseCode == 206) {
    const off_t end = ::lseek(t.fd, 0, SEEK_END);
    if (PartialStart(ResponseHeader("Content-Range")) != static_cast<int64_t>(end)) {
      t.bodyToFile = false;
      t.writeError = fmt::format("partial answer for {} does not start at byte {}", _spec.url,
                                 static_cast<int64_t>(end));
      return false;
    }
  }
  return true;
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto& request = *static_cast<HttpRequest*>(self);
  Transfer& t = *request._transfer;
  size_t length = size * count;
  if (!t.bodyStarted && !request.StartBody()) return 0;
  if (request._expectedBytes < 0) {
    curl_off_t expected = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    request._expectedBytes = expected;
  }
  if (!t.bodyToFile) {
    request._body.insert(request._body.end(), data, data + length);
    request._receivedBytes += length;
    return length;
  }
  size_t written = 0;
  while (written < length) {
    ssize_t put =
        FileFaults::Hit() ? (errno = EIO, -1) : ::write(t.fd, data + written, length - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      t.writeError = fmt::format("cannot write {}: {}", request._spec.bodyFile,
                                 std::generic_category().message(errno));
      return 0;  // ends the transfer with a write error
    }
    written += size_t(put);
  }
  request._receivedBytes += length;
  return length;
}

void HttpRequest::CompleteTransfer(int curlCode) {
  Transfer& t = *_transfer;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &_responseCode);
  if (_expectedBytes < 0) {
    curl_off_t expected = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    _expectedBytes = expected;
  }
  auto code = static_cast<CURLcode>(curlCode);
  if (code == CURLE_OK) {
    if (_responseCode >= 400) {
      Complete(HttpResult::ProtocolError,
               _statusLine.empty() ? fmt::format("HTTP error {}", _responseCode) : _statusLine);
    } else {
      Complete(HttpResult::Success, {});
    }
    return;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    Complete(HttpResult::TimedOut,
             fmt::format("the request timed out after {} ms", _spec.timeout.count()));
    return;
  }
  std::string text = !t.writeError.empty() ? t.writeError
                     : t.errorBuffer[0]    ? std::string(t.errorBuffer)
                                           : std::string(curl_easy_strerror(code));
  Complete(HttpResult::ConnectionError, std::move(text));
}

void HttpRequest::Complete(HttpResult result, std::string errorText) {
  if (_transfer && _transfer->fd >= 0) {
    Transfer& t = *_transfer;
    bool replace = result == HttpResult::Success && !t.tempPath.empty();
    if (replace && (FileFaults::Hit() || ::fsync(t.fd) != 0)) replace = false;
    ::close(t.fd);
    t.fd = -1;
    if (replace) {
      if (!FileFaults::Hit() && ::rename(t.tempPath.c_str(), _spec.bodyFile.c_str()) == 0) {
        t.tempPath.clear();
      } else {
        result = HttpResult::ConnectionError;
        errorText = fmt::format("cannot replace {}: {}", _spec.bodyFile,
                                std::generic_category().message(errno));
      }
    } else if (result == HttpResult::Success && !t.tempPath.empty()) {
      result = HttpResult::ConnectionError;
      errorText = fmt::format("cannot flush {}", _spec.bodyFile);
    }
  }
  _transfer.reset();
  _result = result;
  _errorText = std::move(errorText);
}

HttpClient::HttpClient() {
  InitCurlOnce();
  _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  auto running = _active;
  for (auto& request : running)
    request->Abort();
  curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

HttpClient& HttpClient::Instance() {
  auto& client = TheClient();
  if (!client) client = std::make_unique<HttpClient>();
  return *client;
}

HttpClient* HttpClient::TryInstance() { return TheClient().get(); }

std::shared_ptr<HttpRequest> HttpClient::Start(HttpRequestSpec spec) {
  std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(spec)));
  if (!request->Prepare()) return request;
  CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(_multi), request->_transfer->easy);
  if (added != CURLM_OK) {
    request->Complete(HttpResult::ConnectionError, curl_multi_strerror(added));
    return request;
  }
  request->_client = this;
  _active.push_back(request);
  return request;
}

void HttpClient::Poll() {
  if (_active.empty()) return;
  auto* multi = static_cast<CURLM*>(_multi);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    CURLcode code = message->data.result;
    HttpRequest* request = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
    curl_multi_remove_handle(multi, easy);
    request->_client = nullptr;
    request->CompleteTransfer(code);
    Detach(*request);
  }
}

size_t HttpClient::ActiveCount() const { return _active.size(); }

void HttpClient::Detach(HttpRequest& request) {
  auto it = std::find_if(_active.begin(), _active.end(),
                         [&](const auto& held) { return held.get() == &request; });
  if (it == _active.end()) return;
  std::shared_ptr<HttpRequest> keep = std::move(*it);
  _active.erase(it);
}

std::shared_ptr<HttpRequest> HttpClient::RunBlocking(HttpRequestSpec spec) {
  std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(spec)));
  if (!request->Prepare()) return request;
  request->CompleteTransfer(curl_easy_perform(request->_transfer->easy));
  return request;
}

}  // namespace velk
