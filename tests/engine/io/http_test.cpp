/*
 * Runs HttpClient against a loopback server inside the test process, so that statuses, ranges,
 * time-outs, broken transfers and TLS can be checked without an outside network. Serve answers by
 * request target, and each target stands for one kind of server behaviour. Start hands back a
 * request that moves on while the client is polled, which PollUntilDone does until the request is
 * finished. Downloads go into a TempFolder, where the tests compare both the file's content and
 * the number of entries left behind.
 */
#include "engine/io/http.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/io/file_io.h"
#include "loopback_server.h"
#include "temp_folder.h"

namespace velk {
namespace {

using testing::LoopbackServer;
using namespace std::chrono_literals;

// Byte i is the letter at i % 26, so data that is cut, shifted or joined at the wrong place
// differs from the original: byte 300, for example, is 'o', since 300 % 26 is 14.
std::string Pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i)
    data[i] = char('a' + i % 26);
  return data;
}

const std::string kData = Pattern(1000);

/// Routes of the test server; see each branch.
void Serve(LoopbackServer::HttpExchange& exchange) {
  const std::string& target = exchange.target;
  bool head = exchange.method == "HEAD";
  auto answer = [&](int status, std::string_view reason, std::string_view body,
                    std::vector<std::string> extra = {}) {
    std::string text = LoopbackServer::Response(status, reason, body, extra);
    // The response is built with its body first, so that Content-Length gives the full size, and
    // then the body is cut off the end, as an answer to HEAD requires.
    if (head) text.resize(text.size() - body.size());
    exchange.write(text);
  };
  if (target == "/data") {
    // Honours "bytes=N-" ranges.
    auto range = exchange.headers.find("range");
    if (range != exchange.headers.end() && range->second.rfind("bytes=", 0) == 0) {
      // Skips the six characters of "bytes="; stoul stops at the dash, so "bytes=300-" gives 300
      // and the answer carries "bytes 300-999/1000".
      size_t from = std::stoul(range->second.substr(6));
      answer(206, "Partial Content", std::string_view(kData).substr(from),
             {fmt::format("Content-Range: bytes {}-{}/{}", from, kData.size() - 1, kData.size())});
    } else {
      answer(200, "OK", kData, {"X-Test: yes"});
    }
  } else if (target == "/norange") {
    // Looks at no range header: a client that asks for the rest still gets status 200 and all 1000
    // bytes.
    answer(200, "OK", kData);
  } else if (target == "/echo") {
    // Reports whether the client sent an Expect header, which would make it wait for the server's
    // go-ahead before it sends the body.
    std::string expect = exchange.headers.contains("expect") ? "yes" : "no";
    answer(200, "OK",
           exchange.method + " " + exchange.headers["content-type"] + " expect:" + expect + " " +
               exchange.body);
  } else if (target == "/silent") {
    exchange.waitForStop();
  } else if (target == "/stall") {
    // Half a body, then nothing until the server stops.
    exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + kData.substr(0, 100));
    exchange.waitForStop();
  } else if (target == "/short" || target == "/reset") {
    // A tenth of the body, then the end of the connection: orderly, or by a reset.
    exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + kData.substr(0, 100));
    if (target == "/reset") exchange.resetAtEnd();
  } else if (target == "/big") {
    std::string body = Pattern(256 * 1024);
    // Announces the full 256 KiB before any of it is sent, which lets the client work out its
    // progress from the first piece on.
    exchange.write(fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", body.size()));
    for (size_t at = 0; at < body.size(); at += 16 * 1024) {
      // A failed write ends the handler, since the remaining pieces could not be delivered either.
      if (!exchange.write(std::string_view(body).substr(at, 16 * 1024))) return;
      std::this_thread::sleep_for(2ms);  // lets the client see the transfer in steps
    }
  } else {
    answer(404, "Not Found", "not here");
  }
}

std::string UrlOf(const LoopbackServer& server, std::string_view path, bool https = false) {
  return fmt::format("{}://127.0.0.1:{}{}", https ? "https" : "http", server.Port(), path);
}

/// Polls until the request is done; gives up (failing) after a generous bound so that a fault
/// cannot hang the suite.
void PollUntilDone(HttpClient& client, const HttpRequest& request,
                   const std::function<void()>& each = {}) {
  auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!request.IsDone()) {
    // A failed ASSERT leaves only this function; the calling test carries on with a request that
    // may not be done.
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << request.Spec().url;
    client.Poll();
    // Called after each poll, so the last call already sees the finished request.
    if (each) each();
    std::this_thread::sleep_for(1ms);
  }
}

TEST(Http, GetHeadPostAndErrorStatus) {
  auto server = LoopbackServer::Http(Serve);
  HttpClient client;
  auto get = client.Start({.url = UrlOf(*server, "/data")});
  auto head = client.Start({.method = HttpMethod::Head, .url = UrlOf(*server, "/data")});
  auto post = client.Start({.method = HttpMethod::Post,
                            .url = UrlOf(*server, "/echo"),
                            .body = {'{', '}'},
                            .contentType = "application/json;charset=utf-8"});
  auto missing = client.Start({.url = UrlOf(*server, "/nothing")});
  EXPECT_FALSE(get->IsDone());
  // Each poll drives the whole client, not just the request waited for, so later ones may already
  // be done when their turn comes and their loop ends at once.
  for (auto* request : {get.get(), head.get(), post.get(), missing.get()}) {
    PollUntilDone(client, *request);
  }
  EXPECT_EQ(client.ActiveCount(), 0u);

  ASSERT_TRUE(get->Succeeded()) << get->ErrorText();
  EXPECT_EQ(get->ResponseCode(), 200);
  EXPECT_EQ(get->BodyText(), kData);
  // The server sends "X-Test"; the lookup must ignore case.
  EXPECT_EQ(get->ResponseHeader("x-TEST"), "yes");
  EXPECT_EQ(get->Progress(), 1.0f);

  ASSERT_TRUE(head->Succeeded()) << head->ErrorText();
  EXPECT_EQ(head->ResponseHeader("Content-Length"), "1000");
  EXPECT_TRUE(head->Body().empty());

  ASSERT_TRUE(post->Succeeded()) << post->ErrorText();
  // The echo shows that the content type arrives unchanged, that no Expect header was sent and
  // that the two body bytes came through.
  EXPECT_EQ(post->BodyText(), "POST application/json;charset=utf-8 expect:no {}");

  // An HTTP error status is a failed result, yet the code and the page's text stay readable.
  EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
  EXPECT_EQ(missing->ResponseCode(), 404);
  EXPECT_NE(missing->ErrorText().find("404"), std::string::npos);
  EXPECT_EQ(missing->BodyText(), "not here");

  auto blocking =
      HttpClient::RunBlocking({.method = HttpMethod::Head, .url = UrlOf(*server, "/data")});
  EXPECT_TRUE(blocking->Succeeded());
  // The size comes from the Content-Length header alone, as HEAD brings no body.
  EXPECT_EQ(blocking->ExpectedBytes(), 1000);

  // An empty URL fails inside Start, so the result is there without a poll.
  auto noUrl = client.Start({});
  EXPECT_EQ(noUrl->Result(), HttpResult::ConnectionError);
}

TEST(Http, RangesAppendOn206AndRestartOn200) {
  auto server = LoopbackServer::Http(Serve);
  TempFolder folder;
  HttpClient client;
  struct Case {
    const char* path;
    std::string already;
    bool rangeAsHeader;
    long status;
  };
  const Case cases[] = {
      {"/data", kData.substr(0, 300), false, 206},      // the server honours the range
      {"/data", kData.substr(0, 300), true, 206},       // asked for with a header of the caller's
      {"/norange", std::string(300, 'X'), false, 200},  // it ignores it: the file starts again
      {"/norange", std::string(300, 'X'), true, 200},
  };
  for (const Case& c : cases) {
    std::string file = folder.Path("cache/package.zip");
    // Plays the part of an earlier, interrupted download. With the range honoured, 300 bytes stay
    // and 700 are added; with status 200 the 300 'X' bytes must go, or the file would hold 1300.
    WriteFileReplacing(file, std::string_view(c.already));
    HttpRequestSpec spec{.url = UrlOf(*server, c.path), .bodyFile = file, .appendToFile = true};
    if (c.rangeAsHeader) {
      // The range can reach the request in two ways, as a plain header or through rangeFrom, and
      // appending has to work the same for both.
      spec.headers = {{"Range", fmt::format("bytes={}-", c.already.size())}};
    } else {
      spec.rangeFrom = int64_t(c.already.size());
    }
    auto request = client.Start(std::move(spec));
    PollUntilDone(client, *request);
    ASSERT_TRUE(request->Succeeded()) << c.path << ": " << request->ErrorText();
    EXPECT_EQ(request->ResponseCode(), c.status) << c.path;
    EXPECT_EQ(ReadFileText(file), kData) << c.path << (c.rangeAsHeader ? " (header)" : "");
  }

  // An error page never lands in the file, and a failed replace keeps the old file.
  std::string file = folder.Path("config.txt");
  WriteFileReplacing(file, std::string_view("old"));
  // The status is 404, so "not here" must not replace "old".
  auto failed = client.Start({.url = UrlOf(*server, "/nothing"), .bodyFile = file});
  PollUntilDone(client, *failed);
  EXPECT_EQ(failed->Result(), HttpResult::ProtocolError);
  EXPECT_EQ(ReadFileText(file), "old");
  auto replaced = client.Start({.url = UrlOf(*server, "/data"), .bodyFile = file});
  PollUntilDone(client, *replaced);
  EXPECT_EQ(ReadFileText(file), kData);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            2);  // cache/ and config.txt: no partial files
}

TEST(Http, TimeOutAndAbort) {
  auto server = LoopbackServer::Http(Serve);
  TempFolder folder;
  HttpClient client;

  // The server never answers this target, so only the request's own 200 ms limit can end it, long
  // before the ten seconds PollUntilDone allows.
  auto silent = client.Start({.url = UrlOf(*server, "/silent"), .timeout = 200ms});
  PollUntilDone(client, *silent);
  EXPECT_EQ(silent->Result(), HttpResult::TimedOut);
  EXPECT_FALSE(silent->ErrorText().empty());

  // An aborted replacing download keeps the old file; an aborted appending one keeps its part.
  std::string replaced = folder.Path("replaced.bin");
  std::string appended = folder.Path("appended.bin");
  WriteFileReplacing(replaced, std::string_view("old"));
  auto replacing = client.Start({.url = UrlOf(*server, "/stall"), .bodyFile = replaced});
  auto appending =
      client.Start({.url = UrlOf(*server, "/stall"), .bodyFile = appended, .appendToFile = true});
  auto giveUp = std::chrono::steady_clock::now() + 10s;
  // Both transfers must have their first 100 bytes before the abort; otherwise the progress and
  // the kept part checked below would depend on timing.
  while (replacing->ReceivedBytes() < 100 || appending->ReceivedBytes() < 100) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp);
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  // 100 of the announced 1000 bytes.
  EXPECT_FLOAT_EQ(replacing->Progress(), 0.1f);
  replacing->Abort();
  appending->Abort();
  replacing->Abort();  // harmless twice
  EXPECT_EQ(replacing->Result(), HttpResult::Aborted);
  EXPECT_EQ(appending->Result(), HttpResult::Aborted);
  // Aborting takes a request out of the client at once, with no further poll.
  EXPECT_EQ(client.ActiveCount(), 0u);
  EXPECT_EQ(ReadFileText(replaced), "old");
  EXPECT_EQ(ReadFileText(appended), kData.substr(0, 100));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(Http, AShortBodyOrAResetIsAFailureThatKeepsTheOldFile) {
  auto server = LoopbackServer::Http(Serve);
  TempFolder folder;
  HttpClient client;
  // Both targets promise 1000 bytes and deliver 100. An orderly close must count as a failure just
  // like a reset, whether the body goes to memory or to a file.
  for (const char* path : {"/short", "/reset"}) {
    const std::string file = folder.Path("kept.bin");
    WriteFileReplacing(file, std::string_view("old"));
    auto memory = client.Start({.url = UrlOf(*server, path)});
    auto download = client.Start({.url = UrlOf(*server, path), .bodyFile = file});
    PollUntilDone(client, *memory);
    PollUntilDone(client, *download);
    for (const auto* request : {memory.get(), download.get()}) {
      EXPECT_FALSE(request->Succeeded()) << path;
      EXPECT_FALSE(request->ErrorText().empty()) << path;
    }
    EXPECT_EQ(ReadFileText(file), "old") << path;
  }
}

TEST(Http, ProgressRisesToOne) {
  auto server = LoopbackServer::Http(Serve);
  HttpClient client;
  auto request = client.Start({.url = UrlOf(*server, "/big")});
  std::vector<float> seen;
  // Takes one sample per poll. The last is taken after the poll that finishes the request, which
  // is why it must be exactly 1.
  PollUntilDone(client, *request, [&] { seen.push_back(request->Progress()); });
  ASSERT_TRUE(request->Succeeded()) << request->ErrorText();
  EXPECT_EQ(request->ExpectedBytes(), 256 * 1024);
  EXPECT_EQ(request->ReceivedBytes(), 256u * 1024);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // At least one sample has to fall inside the transfer; the server's pauses between its 16 KiB
  // pieces make room for it.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }));
  EXPECT_EQ(seen.back(), 1.0f);
}

TEST(Http, FileUrlsReadLocalFiles) {
  TempFolder folder;
  std::string file = folder.Path("packaged/config.txt");
  WriteFileReplacing(file, std::string_view("packaged text"));
  HttpClient client;
  auto read = client.Start({.url = "file://" + file});
  auto missing = client.Start({.url = "file://" + folder.Path("none.txt")});
  PollUntilDone(client, *read);
  PollUntilDone(client, *missing);
  ASSERT_TRUE(read->Succeeded()) << read->ErrorText();
  EXPECT_EQ(read->BodyText(), "packaged text");
  // A missing local file has no HTTP status, so it counts as a connection error and not as a 404.
  EXPECT_EQ(missing->Result(), HttpResult::ConnectionError);
}

TEST(Http, CertificatesAreCheckedUnlessTheirRootIsTrusted) {
  TempFolder folder;
  auto certificate = testing::TestCertificate::Make(folder.Path());
  auto server = LoopbackServer::Http(Serve, &certificate);
  HttpClient client;
  // Both requests go to the same server and differ only in caFile, so the outcome depends on
  // whether the certificate's root is known to the client.
  auto untrusted = client.Start({.url = UrlOf(*server, "/data", true)});
  auto trusted = client.Start({.url = UrlOf(*server, "/data", true), .caFile = certificate.caFile});
  PollUntilDone(client, *untrusted);
  PollUntilDone(client, *trusted);
  EXPECT_EQ(untrusted->Result(), HttpResult::ConnectionError);
  // The check comes before the exchange, so a refused server must not have delivered any content.
  EXPECT_TRUE(untrusted->Body().empty());
  ASSERT_TRUE(trusted->Succeeded()) << trusted->ErrorText();
  EXPECT_EQ(trusted->BodyText(), kData);
}

}  // namespace
}  // namespace velk
