// velk-devserver: the content, game and chat servers of the sample, on loopback. Each takes an
// ephemeral port unless one is given; the ports taken are printed one per line ("content 41234")
// so that a caller can read them. Runs until interrupted, or with --exit-with-stdin until its
// standard input closes; there, each "t" read answers with the game server's traffic, a line
// "traffic HANDLED SENT" (see `GameTraffic`), for a caller that waits until all it sent is
// answered.
//
//   velk-devserver --content-root DIR [--content-port N] [--game-port N] [--chat-port N]
//                  [--cut-once SUFFIX:BYTES] [--handshakes LIST] [--exit-with-stdin]
//
// --cut-once ends the first download of a file whose path ends with SUFFIX after BYTES bytes of
// its body, so that a client shows how it resumes. --handshakes answers the key packets of the
// first connections as listed (normal, refuse, garbage, short, silent, zero-key-first: see
// `Handshake`), so that a client shows how it fails and retries; later connections are normal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devserver/castle_world.h"
#include "devserver/chat_server.h"
#include "devserver/content_server.h"
#include "devserver/game_server.h"
#include "devserver/map_ground.h"
#include "devserver/march_server.h"
#include "devserver/screen_handlers.h"
#include "devserver/world_views.h"

namespace {

// The troops fight the world's castle nearest the player's view.
std::optional<devserver::troops::CitySite> NearestEnemyCity(const devserver::CastleWorld& castles,
                                                            double x, double z) {
  const std::optional<devserver::CastleSite> castle = castles.NearestForeign(float(x), float(z));
  if (!castle) return std::nullopt;
  return devserver::troops::CitySite{castle->uid, castle->x, castle->z};
}

struct Options {
  std::string contentRoot = ".";
  uint16_t contentPort = 0;
  uint16_t gamePort = 0;
  uint16_t chatPort = 0;
  bool exitWithStdin = false;
  std::string cutSuffix;
  uint64_t cutBytes = 0;
  std::vector<devserver::Handshake> handshakes;
};

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--exit-with-stdin") {
      options.exitWithStdin = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    auto port = [value]() -> std::optional<uint16_t> {
      char* end = nullptr;
      const long number = std::strtol(value, &end, 10);
      if (*end != '\0' || number < 0 || number > 65535) return std::nullopt;
      return static_cast<uint16_t>(number);
    };
    std::optional<uint16_t> parsed;
    if (flag == "--content-root") {
      options.contentRoot = value;
      continue;
    }
    if (flag == "--cut-once") {
      const std::string text = value;
      const size_t colon = text.rfind(':');
      if (colon == std::string::npos || colon == 0) return std::nullopt;
      char* end = nullptr;
      const unsigned long long bytes = std::strtoull(text.c_str() + colon + 1, &end, 10);
      if (*end != '\0' || end == text.c_str() + colon + 1) return std::nullopt;
      options.cutSuffix = text.substr(0, colon);
      options.cutBytes = bytes;
      continue;
    }
    if (flag == "--handshakes") {
      std::optional<std::vector<devserver::Handshake>> handshakes =
          devserver::ParseHandshakes(value);
      if (!handshakes) return std::nullopt;
      options.handshakes = std::move(*handshakes);
      continue;
    }
    parsed = port();
    if (!parsed) return std::nullopt;
    if (flag == "--content-port") {
      options.contentPort = *parsed;
    } else if (flag == "--game-port") {
      options.gamePort = *parsed;
    } else if (flag == "--chat-port") {
      options.chatPort = *parsed;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: velk-devserver --content-root DIR [--content-port N] [--game-port N] "
                 "[--chat-port N] [--cut-once SUFFIX:BYTES] [--handshakes LIST] "
                 "[--exit-with-stdin]\n");
    return 2;
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the servers start their threads, so that only the wait below takes them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    devserver::GameHandlers handlers;
    devserver::RegisterSampleHandlers(handlers, options->contentRoot);
    devserver::RegisterWorldViewHandlers(handlers);
    // Castles stand on the dry ground of the world map that the content carries.
    std::optional<devserver::MapGround> ground =
        devserver::MapGround::FromContent(options->contentRoot);
    if (!ground) {
      std::fprintf(stderr, "devserver: the content holds no world map; castles go anywhere\n");
    }
    devserver::CastleWorld castles(devserver::CastleWorld::kWorldSize,
                                   devserver::CastleWorld::kSeed, std::move(ground));
    const devserver::troops::StandingArms arms = devserver::troops::RegisterHandlers(
        handlers, {}, [&castles](double x, double z) { return NearestEnemyCity(castles, x, z); },
        [&castles] {
          std::vector<devserver::troops::CitySite> sites;
          for (const devserver::CastleSite& castle : castles.Snapshot())
            sites.push_back({castle.uid, castle.x, castle.z});
          return sites;
        },
        [&castles]() -> std::optional<devserver::troops::CitySite> {
          for (const devserver::CastleSite& castle : castles.Snapshot()) {
            if (castle.own) return devserver::troops::CitySite{castle.uid, castle.x, castle.z};
          }
          return std::nullopt;
        });
    castles.SetArmSpots([arms] {
      std::vector<std::pair<float, float>> spots;
      for (const auto& [x, z] : arms())
        spots.emplace_back(float(x), float(z));
      return spots;
    });
    devserver::RegisterCastleHandlers(handlers, castles);
    devserver::RegisterScreenHandlers(handlers);
    devserver::ContentServer content(options->contentRoot, options->contentPort);
    if (!options->cutSuffix.empty()) content.CutOnce(options->cutSuffix, options->cutBytes);
    devserver::GameServer game(std::move(handlers), options->gamePort);
    game.SetHandshakes(options->handshakes);
    devserver::ChatServer chat(options->chatPort);
    // Where the sample's scripts find the game and chat servers, beside the content.
    content.ServeText("/servers.txt", "game 127.0.0.1 " + std::to_string(game.Port()) +
                                          "\nchat ws://127.0.0.1:" + std::to_string(chat.Port()) +
                                          "\n");
    std::printf("content %u\ngame %u\nchat %u\n", unsigned(content.Port()), unsigned(game.Port()),
                unsigned(chat.Port()));
    std::fflush(stdout);

    if (options->exitWithStdin) {
      // The server ends with its standard input, so that a caller that dies takes it along.
      std::thread stdinWatch([traffic = game.TrafficReader()] {
        char byte = 0;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
          if (byte != 't') continue;
          const devserver::GameTraffic counts = traffic();
          std::printf("traffic %llu %llu\n", static_cast<unsigned long long>(counts.handled),
                      static_cast<unsigned long long>(counts.sent));
          std::fflush(stdout);
        }
        kill(getpid(), SIGTERM);
      });
      stdinWatch.detach();
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velk-devserver: %s\n", error.what());
    return 1;
  }
  return 0;
}
