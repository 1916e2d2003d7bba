/*
 * Wraps the HTTP client with a rule on which URLs may be fetched and one shared way to report
 * state. Requests pass through Start, which refuses or normalises the URL and adds the CA file.
 * Send stores either the running request or the refusal text, and the status methods read those
 * two. The GET variant keeps the body in memory, the file variant has it written to a path.
 */
#include "assets/download/web_request.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/io/http.h"

namespace Velk::Download {

namespace {

// Atomic, since the URL check may read it on one thread while another sets it.
std::atomic<bool> allowPlainHttp{false};

std::mutex& CaMutex() {
  // A function-local static is built on first use, so a call made during static initialisation
  // works as well.
  static std::mutex mutex;
  return mutex;
}
std::string& CaFile() {
  static std::string file;
  return file;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Takes the URL without its scheme and isolates the host: "localhost:8080/a" gives "localhost" and
// "[::1]:80" gives "[::1]".
bool IsLoopbackHost(std::string_view rest) {
  const size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // Text before the last "@" is user information, not the host. Without this cut,
  // "localhost:1@other" would pass as "localhost".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  if (StartsWith(host, "[")) {
    // Bracketed IPv6 addresses contain colons, so they are cut at "]". Without a closing bracket
    // the host becomes empty and doesn't match.
    host = host.substr(0, host.find(']') + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

/// Local paths given without a scheme (the packaged folder) become file URLs.
std::string RequestUrl(const std::string& url) {
  return StartsWith(url, "/") ? "file://" + url : url;
}

}  // namespace

WebRequestBase::WebRequestBase(std::string url) : _url(std::move(url)) {}

WebRequestBase::~WebRequestBase() {
  if (_request) _request->Abort();
}

// The schemes are matched in lower case, exactly as written; an unlisted one is refused. Plain
// HTTP passes only for this machine or when switched on.
bool WebRequestBase::IsUrlAllowed(std::string_view url) {
  if (StartsWith(url, "https://") || StartsWith(url, "file://") || StartsWith(url, "/")) {
    return true;
  }
  if (StartsWith(url, "http://")) return allowPlainHttp || IsLoopbackHost(url.substr(7));
  return false;
}

void WebRequestBase::SetAllowPlainHttp(bool allow) { allowPlainHttp = allow; }

// Affects requests started afterwards; Start copies the path into each request under the same
// lock.
void WebRequestBase::SetCaFile(std::string caFile) {
  std::lock_guard lock(CaMutex());
  CaFile() = std::move(caFile);
}

// On refusal the result is null and `refusal` holds the reason; otherwise `refusal` is emptied, so
// an old text doesn't mark a new request as failed.
std::shared_ptr<velk::HttpRequest> WebRequestBase::Start(velk::HttpRequestSpec spec,
                                                         std::string& refusal) {
  if (!IsUrlAllowed(spec.url)) {
    refusal = "refused to fetch " + spec.url + ": content comes only over HTTPS";
    return nullptr;
  }
  refusal.clear();
  spec.url = RequestUrl(spec.url);
  {
    std::lock_guard lock(CaMutex());
    spec.caFile = CaFile();
  }
  return velk::HttpClient::Instance().Start(std::move(spec));
}

void WebRequestBase::Send(velk::HttpRequestSpec spec) {
  _request = Start(std::move(spec), _refused);
}

// A refused request counts as done, so callers polling for the end don't wait forever.
bool WebRequestBase::IsDone() const {
  return !_refused.empty() || (_request && _request->IsDone());
}

// Also true while the request is unsent or still running, so it is meaningful only once IsDone is
// true.
bool WebRequestBase::HasError() const {
  return !_refused.empty() || !_request || !_request->Succeeded();
}

std::string WebRequestBase::ErrorText() const {
  if (!_refused.empty()) return _refused;
  return _request ? _request->ErrorText() : std::string();
}

// After this no request is held: progress and byte counts read 0, and a refusal text stays as it
// was.
void WebRequestBase::Dispose() {
  if (!_request) return;
  _request->Abort();
  _request.reset();
}

float WebRequestBase::DownloadProgress() const {
  // Scaled to percent: a request progress of 0.25 gives 25.
  return _request ? _request->Progress() * 100.0f : 0.0f;
}

uint64_t WebRequestBase::DownloadedBytes() const {
  return _request ? _request->ReceivedBytes() : 0;
}

WebGetRequest::WebGetRequest(std::string url) : WebRequestBase(std::move(url)) {}

void WebGetRequest::DownLoad() {
  // A repeated call does nothing while a request is held or after a refusal. Dispose releases the
  // request, after which it can be sent again.
  if (_request || !_refused.empty()) return;
  Send({.method = velk::HttpMethod::Get, .url = _url, .timeout = std::chrono::seconds(Timeout)});
}

std::vector<uint8_t> WebGetRequest::GetData() const {
  // The done check comes with the error check so that the body is read only from a finished,
  // successful request; otherwise the result is empty.
  if (!IsDone() || HasError()) return {};
  return _request->Body();
}

std::string WebGetRequest::GetText() const {
  if (!IsDone() || HasError()) return {};
  return _request->BodyText();
}

WebFileRequest::WebFileRequest(std::string url, std::string savePath)
    : WebRequestBase(std::move(url)), _savePath(std::move(savePath)) {}

void WebFileRequest::DownLoad() {
  if (_request || !_refused.empty()) return;
  // The body goes to `_savePath` without append mode being requested, unlike the resuming
  // downloader.
  Send({.method = velk::HttpMethod::Get,
        .url = _url,
        .timeout = std::chrono::seconds(Timeout),
        .bodyFile = _savePath});
}

}  // namespace Velk::Download
