// One request of the main thread's web client each: `WebGetRequest` collects a body in memory,
// `WebFileRequest` writes it to a file, `ResumeFileDownloader` fetches season packages. Start with
// `DownLoad`, poll `IsDone`, read `HasError` and the result, end with `Dispose`. The web client is
// polled by the frame loop.
//
// Content is taken only over HTTPS with checked certificates, or from local files. Plain HTTP is
// refused except to the loopback host, unless the development setting `SetAllowPlainHttp` is on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class HttpRequest;
struct HttpRequestSpec;
}  // namespace velk

namespace Velk::Download {

class VELK_REFLECT WebRequestBase : public velk::Object {
 public:
  explicit WebRequestBase(std::string url);
  ~WebRequestBase() override;

  virtual void DownLoad() = 0;
  virtual void ReportError() {}

  /// A send was started and has finished.
  virtual bool IsDone() const;
  /// Asked after `IsDone`: the finished request did not succeed.
  virtual bool HasError() const;
  /// What went wrong, in a sentence; empty without an error.
  std::string ErrorText() const;
  /// Ends the request (aborting it when it runs) and forgets it. Harmless twice.
  virtual void Dispose();
  /// Percent received (0 to 100); 0 without a request.
  VELK_PROPERTY float DownloadProgress() const;
  VELK_PROPERTY uint64_t DownloadedBytes() const;

  VELK_PROPERTY const std::string& URL() const { return _url; }
  VELK_PROPERTY virtual bool IsUnzipping() const { return _isUnzipping; }
  VELK_FIELD int32_t Timeout = 30;
  VELK_FIELD bool NeedUnzip = false;
  VELK_FIELD int32_t CurDownloadedNum = 0;
  VELK_FIELD velk::Ref<velk::Object> UserData;

  /// Whether `url` may be fetched: HTTPS, local files, or plain HTTP to the loopback host (or
  /// anywhere with the development setting).
  static bool IsUrlAllowed(std::string_view url);
  /// Development setting: allow plain HTTP to any host. Off by default.
  VELK_NATIVE static void SetAllowPlainHttp(bool allow);
  /// Trusted roots used in place of the system's (private servers, tests); empty for the system's.
  VELK_NATIVE static void SetCaFile(std::string caFile);

  VELK_NATIVE velk::HttpRequest* CacheRequest() const { return _request.get(); }

 protected:
  /// Starts `spec` on the main thread's client; a refused URL gives a failed request.
  void Send(velk::HttpRequestSpec spec);
  /// Starts `spec` under the same rules; null with `refusal` filled when the URL is refused.
  static std::shared_ptr<velk::HttpRequest> Start(velk::HttpRequestSpec spec, std::string& refusal);

  std::string _url;
  std::shared_ptr<velk::HttpRequest> _request;
  bool _isUnzipping = false;
  /// Set when the URL was refused; the request counts as done with this error.
  std::string _refused;
};

class VELK_REFLECT WebGetRequest : public WebRequestBase {
 public:
  explicit WebGetRequest(std::string url);
  void DownLoad() override;
  /// The body when done without error; empty otherwise.
  VELK_NATIVE std::vector<uint8_t> GetData() const;
  /// The body as text under the same rule.
  std::string GetText() const;
};

class VELK_REFLECT WebFileRequest : public WebRequestBase {
 public:
  WebFileRequest(std::string url, std::string savePath);
  void DownLoad() override;
  VELK_PROPERTY const std::string& SavePath() const { return _savePath; }

 private:
  std::string _savePath;
};

}  // namespace Velk::Download
