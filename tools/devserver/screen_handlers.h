// The game server's side of the sample's screens: the ranking, read a page at a time, and the
// rewards, each claimed once for coins. Bodies are protocol-buffer messages of the sample's
// definitions (sample/proto/sample.proto), written and read here by hand. The dev server plays
// one player: the coins and the claims are the server's, shared by every session of its run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace devserver {

class GameHandlers;

namespace screens {
// Ids of their own, apart from the world's (11xx) and the troops' (12xx).
/// `sample.RankQuery` in, `sample.RankPage` out.
inline constexpr uint16_t kRankQuery = 1501;
inline constexpr uint16_t kRankPage = 1502;
/// `sample.RewardQuery` in (the account; an empty body is the unnamed one), `sample.RewardList`
/// out. Each account has coins and claims of its own.
inline constexpr uint16_t kRewardQuery = 1503;
inline constexpr uint16_t kRewardList = 1504;
/// `sample.RewardClaim` in, `sample.RewardResult` out.
inline constexpr uint16_t kRewardClaim = 1505;
inline constexpr uint16_t kRewardResult = 1506;

/// Rows of the ranking.
inline constexpr int32_t kRankRows = 10000;
/// Rows of one page at most; a longer query is cut to this.
inline constexpr int32_t kMaxPageRows = 200;
/// Crests that rows cycle through.
inline constexpr int32_t kCrestCount = 6;
/// Coins the player starts with.
inline constexpr int64_t kStartCoins = 1200;

/// The name of the player at `rank` (the same on every run).
std::string RankName(int32_t rank);

/// The encoded `sample.RankPage` for a `sample.RankQuery` body; ranks outside 1 to `kRankRows`
/// are left out, so a query past the end gets an empty page.
std::vector<uint8_t> RankPageFor(std::span<const uint8_t> query);
}  // namespace screens

/// The ranking and reward messages.
void RegisterScreenHandlers(GameHandlers& handlers);

}  // namespace devserver
