/*
 * Serves the files below a root folder over HTTP, with single byte ranges, and texts set in memory
 * that take the place of files. For each connection a loop reads a request, notes it in the shared
 * state, builds the file's answer, swaps in a text if one is set for the path, and writes the
 * result. The loop goes on while both sides keep the connection alive. A caller can also have one
 * answer broken off part way and can ask which ranges were requested.
 */
#include "devserver/content_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "devserver/server_threads.h"

namespace devserver {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// Both ends are inclusive, as in the header, so the length is last - first + 1 and an empty range
// cannot be expressed.
struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;
};

/// One "bytes=first-last", "bytes=first-" or "bytes=-suffix" range of a file of `size` bytes;
/// none when the header asks for something else or nothing the file holds.
std::optional<ByteRange> ParseRange(std::string_view header, uint64_t size) {
  constexpr std::string_view kPrefix = "bytes=";
  if (!header.starts_with(kPrefix) || header.find(',') != std::string_view::npos) return {};
  header.remove_prefix(kPrefix.size());
  const size_t dash = header.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view from = header.substr(0, dash);
  const std::string_view to = header.substr(dash + 1);
  // The whole text must be a number: empty text, a sign, trailing characters or a value beyond 64
  // bits give none.
  auto number = [](std::string_view text) -> std::optional<uint64_t> {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
  };
  // The suffix form asks for the last bytes: of 1000 bytes, "bytes=-200" is 800 to 999. A suffix
  // longer than the file gives the whole file.
  if (from.empty()) {
    auto suffix = number(to);
    if (!suffix || *suffix == 0 || size == 0) return {};
    return ByteRange{size - std::min(*suffix, size), size - 1};
  }
  auto first = number(from);
  // This also refuses every range of an empty file, so size - 1 below cannot wrap around.
  if (!first || *first >= size) return {};
  if (to.empty()) return ByteRange{*first, size - 1};
  auto last = number(to);
  if (!last || *last < *first) return {};
  // An end past the file is cut to its last byte: "bytes=900-5000" of 1000 bytes is 900 to 999.
  return ByteRange{*first, std::min(*last, size - 1)};
}

/// The file under `root` that `target` names, or none when it leaves the tree.
std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root,
                                             std::string_view target) {
  const size_t query = target.find('?');
  if (query != std::string_view::npos) target = target.substr(0, query);
  if (!target.starts_with('/')) return {};
  std::filesystem::path relative(std::string(target.substr(1)));
  for (const auto& part : relative) {
    if (part == "..") return {};
  }
  return root / relative.lexically_normal();
}

// The result may be shorter than `count`: it is cut to what was read, and is empty when the file
// cannot be opened.
std::string ReadRange(const std::filesystem::path& file, uint64_t first, uint64_t count) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(first));
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

http::response<http::string_body> Answer(const std::filesystem::path& root,
                                         const http::request<http::string_body>& request) {
  http::response<http::string_body> response;
  response.version(request.version());
  response.keep_alive(request.keep_alive());
  response.set(http::field::server, "velk-devserver");
  // Changes the response being built and returns a copy, so headers set before the call, such as
  // the Content-Range of a refused range, go out with the failure.
  auto fail = [&](http::status status) {
    response.result(status);
    response.body() = std::string(http::obsolete_reason(status)) + "\n";
    response.prepare_payload();
    return response;
  };
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return fail(http::status::method_not_allowed);
  auto file = Resolve(root, request.target());
  std::error_code error;
  // The error code overload keeps a failed lookup from throwing; a missing file and a folder both
  // end as not found.
  if (!file || !std::filesystem::is_regular_file(*file, error))
    return fail(http::status::not_found);

  const uint64_t size = std::filesystem::file_size(*file, error);
  uint64_t first = 0;
  uint64_t count = size;
  response.set(http::field::accept_ranges, "bytes");
  response.set(http::field::content_type, "application/octet-stream");
  if (auto header = request.find(http::field::range); header != request.end()) {
    auto range = ParseRange(header->value(), size);
    // A header that ParseRange does not take, a list of ranges included, is refused with the
    // file's size rather than answered with the whole file.
    if (!range) {
      response.set(http::field::content_range, "bytes */" + std::to_string(size));
      return fail(http::status::range_not_satisfiable);
    }
    first = range->first;
    // Inclusive ends: 900 to 999 is 100 bytes.
    count = range->last - range->first + 1;
    response.result(http::status::partial_content);
    response.set(http::field::content_range, "bytes " + std::to_string(range->first) + "-" +
                                                 std::to_string(range->last) + "/" +
                                                 std::to_string(size));
  } else {
    response.result(http::status::ok);
  }
  // A HEAD answer states the length a GET would have, without reading the file. prepare_payload
  // would set the length from the empty body instead.
  if (request.method() == http::verb::head) {
    response.content_length(count);
    return response;
  }
  response.body() = ReadRange(*file, first, count);
  response.prepare_payload();
  return response;
}

}  // namespace

struct ContentServer::State {
  // Set before the server starts to listen and not changed afterwards, so the connections read it
  // without the lock.
  std::filesystem::path root;
  mutable std::mutex mutex;
  std::string cutSuffix;
  uint64_t cutBytes = 0;
  std::vector<std::string> ranges;
  // The transparent comparison lets TextAt look up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> texts;

  /// The text served at `target` (the query left out), if one is.
  std::optional<std::string> TextAt(std::string_view target) const {
    if (const size_t query = target.find('?'); query != std::string_view::npos)
      target = target.substr(0, query);
    std::lock_guard lock(mutex);
    auto found = texts.find(target);
    if (found == texts.end()) return std::nullopt;
    return found->second;
  }

  /// Records a GET; true (once) when its answer is to be cut.
  bool Observe(const http::request<http::string_body>& request) {
    // Other methods neither count as range requests nor use up the pending cut.
    if (request.method() != http::verb::get) return false;
    std::lock_guard lock(mutex);
    if (auto range = request.find(http::field::range); range != request.end()) {
      // Recorded as the client sent it, before anything checks whether the range can be served.
      ranges.emplace_back(range->value());
    }
    // The query is still part of the target here, so the suffix must match the end of the query
    // when there is one.
    const std::string_view target = request.target();
    if (cutSuffix.empty() || !target.ends_with(cutSuffix)) return false;
    // An empty suffix means that no cut is pending, so a client that asks again gets the whole
    // answer.
    cutSuffix.clear();
    return true;
  }
};

// Holds one pending cut: a second call replaces the first, and an empty suffix cancels it.
void ContentServer::CutOnce(std::string suffix, uint64_t bytes) {
  std::lock_guard lock(_state->mutex);
  _state->cutSuffix = std::move(suffix);
  _state->cutBytes = bytes;
}

// The path must be written as clients ask for it, with its leading slash and no query. Setting a
// path again replaces its text.
void ContentServer::ServeText(std::string path, std::string text) {
  std::lock_guard lock(_state->mutex);
  _state->texts[std::move(path)] = std::move(text);
}

std::vector<std::string> ContentServer::RangesAsked() const {
  std::lock_guard lock(_state->mutex);
  return _state->ranges;
}

ContentServer::ContentServer(std::string root, uint16_t port) : _state(std::make_unique<State>()) {
  _state->root = std::filesystem::path(std::move(root));
  // The handler captures the state and not the server object; the state must therefore outlive the
  // connections.
  State* state = _state.get();
  _threads.Listen(port, [state](tcp::socket& socket) {
    // Kept across requests, because a read may already take in bytes of the next one.
    boost::beast::flat_buffer buffer;
    boost::system::error_code error;
    for (;;) {
      http::request<http::string_body> request;
      http::read(socket, buffer, request, error);
      if (error) return;
      const bool cut = state->Observe(request);
      auto response = Answer(state->root, request);
      // A text wins over a file of the same path and replaces even a not found answer. It is sent
      // whole with status 200, whatever range was asked; a HEAD still gets the file's answer.
      if (auto text = state->TextAt(request.target());
          text && request.method() == http::verb::get) {
        response = http::response<http::string_body>(http::status::ok, request.version());
        response.set(http::field::content_type, "text/plain");
        response.keep_alive(request.keep_alive());
        response.body() = std::move(*text);
        response.prepare_payload();
      }
      const bool head = request.method() == http::verb::head;
      // A body no longer than the cut goes out whole, though the pending cut has been used up.
      if (cut && response.body().size() > state->cutBytes) {
        // The headers promise the whole body; the connection ends part way through it.
        http::response_serializer<http::string_body> serializer(response);
        http::write_header(socket, serializer, error);
        if (!error) {
          // With a body of 1000 bytes and a cut at 300, the client is promised 1000 and receives
          // 300.
          asio::write(socket, asio::buffer(response.body().data(), state->cutBytes), error);
        }
        // Leaves the loop even when the client asked to keep the connection, since the rest of the
        // body would still be due on it.
        return;
      }
      if (head) {
        // Only the header is written, so the error text of a failed HEAD request is not sent
        // either.
        http::response_serializer<http::string_body> serializer(response);
        serializer.split(true);
        http::write_header(socket, serializer, error);
      } else {
        http::write(socket, response, error);
      }
      if (error || !response.keep_alive()) return;
    }
  });
}

// Stops while _state still exists, because the connection handler works on a plain pointer to it.
ContentServer::~ContentServer() { Stop(); }

}  // namespace devserver
