#include "shell/debug/remote_debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <thread>

#include "../script/script_fixture.h"
#include "core/crypto/crypt.h"
#include "core/threading/loom.h"

namespace {

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

const std::string kCredential = "developer-credential-for-tests";
constexpr int64_t kNow = 1'800'000'000;

RemoteDebugRequest Signed(const std::string& body, const std::string& nonce, int64_t time = kNow) {
  const std::string stamp = std::to_string(time);
  return {"POST", stamp, nonce, RemoteDebugAuth::Digest(kCredential, stamp, nonce, body), body};
}

TEST(RemoteDebugAuthTest, OnlyAFreshCorrectDigestPassesAndOnlyOnce) {
  RemoteDebugAuth auth(kCredential, [] { return kNow; });
  const RemoteDebugRequest good = Signed("cmV0dXJuIDE=", "nonce0123456789ab");
  EXPECT_TRUE(auth.Accept(good.timestamp, good.nonce, good.digest, good.body));
  EXPECT_FALSE(auth.Accept(good.timestamp, good.nonce, good.digest, good.body)) << "replay";

  std::string flipped = Signed("x", "nonce0123456789ac").digest;
  flipped[5] = flipped[5] == '0' ? '1' : '0';
  const RemoteDebugRequest stale = Signed("x", "nonce0123456789ad", kNow - 301);
  const RemoteDebugRequest early = Signed("x", "nonce0123456789ae", kNow + 301);
  const RemoteDebugRequest shortNonce = Signed("x", "short");
  const RemoteDebugRequest otherBody = Signed("x", "nonce0123456789af");
  EXPECT_FALSE(auth.Accept(std::to_string(kNow), "nonce0123456789ac", flipped, "x"));
  EXPECT_FALSE(auth.Accept(stale.timestamp, stale.nonce, stale.digest, stale.body));
  EXPECT_FALSE(auth.Accept(early.timestamp, early.nonce, early.digest, early.body));
  EXPECT_FALSE(auth.Accept(shortNonce.timestamp, shortNonce.nonce, shortNonce.digest, "x"));
  EXPECT_FALSE(auth.Accept(otherBody.timestamp, otherBody.nonce, otherBody.digest, "y"));
  EXPECT_FALSE(auth.Accept("", "nonce0123456789b0", "", "x"));

  RemoteDebugAuth noCredential("", [] { return kNow; });
  const RemoteDebugRequest unsigned_ = {
      "POST", std::to_string(kNow), "nonce0123456789b1",
      RemoteDebugAuth::Digest("", std::to_string(kNow), "nonce0123456789b1", "x"), "x"};
  EXPECT_FALSE(noCredential.Accept(unsigned_.timestamp, unsigned_.nonce, unsigned_.digest, "x"));
}

struct RemoteDebugTest : ::testing::Test {
  void SetUp() override {
    RemoteDebug::SetCredential(kCredential);
    RemoteDebug::SetClock([] { return kNow; });
    RemoteDebug::Port = 0;
    Loom::Initialize();
    scripts.Add("main.lua", "return {}");
    scripts.Add("framework/Release.lua", "");
    LuaManager::Instance()->Start();
    debug = velk::MakeRef<RemoteDebug>();
  }
  void TearDown() override {
    debug->Stop();
    Loom::DestroyCurrent();
    RemoteDebug::SetCredential("");
    RemoteDebug::SetClock({});
    RemoteDebug::Port = 10088;
  }
  std::string Run(const std::string& script, const std::string& nonce) {
    RemoteDebugResponse response;
    std::string text = debug->HandleRequest(Signed(Crypt::Base64Encode(script), nonce), response);
    EXPECT_EQ(response.status, 200);
    return text;
  }

  ScriptsInMemory scripts;
  velk::Ref<RemoteDebug> debug;
};

TEST_F(RemoteDebugTest, RepliesWithTheScriptsResultsOrItsError) {
  debug->StartListen();
  EXPECT_EQ(Run("return 1, 'a'", "nonce0000000000001"), "1\na\n");
  EXPECT_EQ(Run("local x = 1", "nonce0000000000002"), "OK");
  EXPECT_NE(Run("error('boom')", "nonce0000000000003").find("boom"), std::string::npos);

  RemoteDebugResponse response;
  EXPECT_EQ(debug->HandleRequest(Signed("not base64!", "nonce0000000000004"), response), "");
  EXPECT_EQ(response.status, 200);
  RemoteDebugRequest replay = Signed(Crypt::Base64Encode("return 1"), "nonce0000000000001");
  EXPECT_EQ(debug->HandleRequest(replay, response), "");
  EXPECT_EQ(response.status, 401);
}

TEST_F(RemoteDebugTest, ServesPostsOverLoopbackAndIgnoresOtherMethods) {
  debug->StartListen();
  const int port = debug->ListeningPort();
  ASSERT_GT(port, 0);

  std::atomic<bool> done = false;
  std::vector<std::pair<int, std::string>> answers;
  std::thread client([&] {
    boost::asio::io_context io;
    const auto send = [&](http::verb verb, const RemoteDebugRequest& signedRequest) {
      tcp::socket socket(io);
      socket.connect({boost::asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)});
      http::request<http::string_body> request(verb, "/", 11);
      request.set("X-Velk-Timestamp", signedRequest.timestamp);
      request.set("X-Velk-Nonce", signedRequest.nonce);
      request.set("X-Velk-Digest", signedRequest.digest);
      request.body() = signedRequest.body;
      request.prepare_payload();
      http::write(socket, request);
      boost::beast::flat_buffer buffer;
      http::response<http::string_body> response;
      boost::beast::error_code error;
      http::read(socket, buffer, response, error);
      answers.emplace_back(error ? -1 : static_cast<int>(response.result_int()), response.body());
    };
    send(http::verb::get, Signed("", "nonce0000000000010"));
    const RemoteDebugRequest post = Signed(Crypt::Base64Encode("return 2"), "nonce0000000000011");
    send(http::verb::post, post);
    send(http::verb::post, post);  // the same request again
    {
      // A body above the limit is refused from its announced length, before it is read.
      tcp::socket socket(io);
      socket.connect({boost::asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)});
      const std::string head = "POST / HTTP/1.1\r\nHost: client\r\nContent-Length: " +
                               std::to_string(RemoteDebug::kMaxBodyBytes + 1) + "\r\n\r\n";
      boost::asio::write(socket, boost::asio::buffer(head));
      boost::beast::flat_buffer buffer;
      http::response<http::string_body> response;
      boost::beast::error_code error;
      http::read(socket, buffer, response, error);
      answers.emplace_back(error ? -1 : static_cast<int>(response.result_int()), response.body());
    }
    send(http::verb::post, Signed(Crypt::Base64Encode("return 3"), "nonce0000000000012"));
    done = true;
  });
  while (!done) {
    Loom::Current()->Update(0.0f);
    std::this_thread::yield();
  }
  client.join();
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[0].first, -1);  // a GET gets no reply
  EXPECT_EQ(answers[1], (std::pair<int, std::string>{200, "2\n"}));
  EXPECT_EQ(answers[2], (std::pair<int, std::string>{401, ""}));
  EXPECT_EQ(answers[3], (std::pair<int, std::string>{413, ""}));
  EXPECT_EQ(answers[4], (std::pair<int, std::string>{200, "3\n"})) << "and the next is served";
}

TEST(RemoteDebugWithoutCredentialTest, OpensNoListener) {
  RemoteDebug::SetCredential("");
  unsetenv(RemoteDebug::kCredentialVariable);
  velk::Ref<RemoteDebug> debug = velk::MakeRef<RemoteDebug>();
  debug->StartListen();
  EXPECT_EQ(debug->ListeningPort(), 0);
}

}  // namespace
