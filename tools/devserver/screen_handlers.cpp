/*
 * Answers the ranking and reward requests by decoding protocol-buffer bodies and encoding the
 * replies by hand. Requests go through `ReadFields` into fixed arrays indexed by field number;
 * replies are built with a `Writer`, and nested messages with a `Writer` of their own. The ranking
 * is computed from the rank alone, so it needs no state or lock. The two reward handlers share one
 * `Purses` object: it finds or makes the account's purse under its own lock, and the purse is then
 * locked while its reply is built.
 */
#include "devserver/screen_handlers.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/game_server.h"

namespace devserver {
namespace {

// The protocol-buffer wire format, as much of it as these messages use.
constexpr uint32_t kVarint = 0;
constexpr uint32_t kLengthDelimited = 2;

// Appends fields in the order of the calls. A nested message needs its length before its content,
// so it is finished in a separate `Writer` and its bytes are passed to `Bytes`.
class Writer {
 public:
  void Varint(uint32_t field, uint64_t value) {
    Key(field, kVarint);
    Raw(value);
  }
  void Bytes(uint32_t field, std::span<const uint8_t> bytes) {
    Key(field, kLengthDelimited);
    Raw(bytes.size());
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
  }
  void Text(uint32_t field, std::string_view text) {
    Bytes(field, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // Moves the buffer out, so it is the last call on a `Writer`.
  std::vector<uint8_t> Take() { return std::move(_bytes); }

 private:
  // The key holds the field number above three bits of wire type: field 3, length-delimited, gives
  // 3 << 3 | 2 = 26.
  void Key(uint32_t field, uint32_t wireType) { Raw((uint64_t(field) << 3) | wireType); }
  void Raw(uint64_t value) {
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 is written as
    // 0xAC 0x02. Zero skips the loop and still takes one byte.
    while (value >= 0x80) {
      _bytes.push_back(uint8_t(value | 0x80));
      value >>= 7;
    }
    _bytes.push_back(uint8_t(value));
  }

  std::vector<uint8_t> _bytes;
};

// The varint and length-delimited fields of a message by number (the first eight).
struct Fields {
  // A field that the message left out stays 0 here or empty in `texts`, which callers cannot tell
  // from one sent with that value.
  std::array<int64_t, 8> numbers{};
  std::array<std::string, 8> texts;

  int64_t operator[](size_t field) const { return numbers[field]; }
};

// The fields of a message; nullopt for a body that is not well formed.
std::optional<Fields> ReadFields(std::span<const uint8_t> body) {
  Fields fields;
  size_t at = 0;
  // Reads one varint at `at` and moves past it. It fails when the body ends inside the number or
  // when ten bytes in a row ask for another.
  auto raw = [&](uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= body.size()) return false;
      const uint8_t byte = body[at++];
      value |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  };
  while (at < body.size()) {
    uint64_t key = 0;
    uint64_t value = 0;
    if (!raw(key)) return std::nullopt;
    const uint64_t field = key >> 3;
    switch (key & 7) {
      case kVarint:
        if (!raw(value)) return std::nullopt;
        // Fields numbered 8 and up are read but not kept, so the position still moves past them. A
        // repeated field keeps its last value.
        if (field < fields.numbers.size()) fields.numbers[field] = int64_t(value);
        break;
      case kLengthDelimited:
        // The length is compared with the bytes that remain, because `at + value` could overflow
        // for a huge length.
        if (!raw(value) || value > body.size() - at) return std::nullopt;
        if (field < fields.texts.size())
          fields.texts[field].assign(reinterpret_cast<const char*>(body.data() + at),
                                     size_t(value));
        at += size_t(value);
        break;
      // The size of another wire type's value is not known here, so the whole body is refused,
      // even if earlier fields were read.
      default:
        return std::nullopt;
    }
  }
  return fields;
}

constexpr std::array<std::string_view, 12> kFirstParts = {
    "Ar", "Bel", "Cor", "Dun", "El", "Fen", "Gar", "Hal", "Isen", "Jor", "Kel", "Lor"};
constexpr std::array<std::string_view, 10> kLastParts = {"wyn",  "mar",  "dric", "ric",  "mund",
                                                         "bald", "helm", "win",  "gard", "ta"};

struct Reward {
  int32_t id;
  std::string_view title;
  int64_t coins;
};

// A reward's place in this table is also its place in `Purse::claimed`; the id is what the client
// sends.
constexpr std::array<Reward, 4> kRewards = {{
    {1, "Daily supplies", 300},
    {2, "First march", 500},
    {3, "Castle upgraded", 800},
    {4, "Week of play", 1500},
}};

// One account's coins and claims, shared by the sessions that log in with it.
struct Purse {
  // Guards both the coins and the claims.
  std::mutex mutex;
  int64_t coins = screens::kStartCoins;
  std::array<bool, kRewards.size()> claimed{};
};

// Every account's purse, by the name that the client's requests carry; each starts full.
class Purses {
 public:
  // The lock covers only the map; the caller locks the purse itself. The reference stays valid
  // after the lock is released, because purses live on the heap and are not removed while this
  // object exists.
  Purse& Of(const std::string& account) {
    std::lock_guard lock(_mutex);
    std::unique_ptr<Purse>& purse = _byAccount[account];
    if (!purse) purse = std::make_unique<Purse>();
    return *purse;
  }

 private:
  std::mutex _mutex;
  std::map<std::string, std::unique_ptr<Purse>> _byAccount;
};

// The account that a query (field 1) or a claim (field 2) names.
std::string AccountOf(std::span<const uint8_t> body, size_t field) {
  const auto fields = ReadFields(body);
  return fields ? fields->texts[field] : std::string();
}

std::vector<uint8_t> RewardListOf(Purse& purse) {
  // Held for the whole list, so that the coins and the claimed marks belong to the same moment.
  std::lock_guard lock(purse.mutex);
  Writer list;
  for (size_t i = 0; i < kRewards.size(); ++i) {
    Writer reward;
    reward.Varint(1, uint64_t(kRewards[i].id));
    reward.Text(2, kRewards[i].title);
    reward.Varint(3, uint64_t(kRewards[i].coins));
    reward.Varint(4, purse.claimed[i] ? 1 : 0);
    list.Bytes(1, reward.Take());
  }
  list.Varint(2, uint64_t(purse.coins));
  return list.Take();
}

std::vector<uint8_t> Claim(Purse& purse, std::span<const uint8_t> body) {
  const auto fields = ReadFields(body);
  // A malformed body leaves the id at 0, which no reward has, so it is refused like an unknown
  // one.
  const int64_t id = fields ? (*fields)[1] : 0;
  // Taken before the claimed mark is checked: two sessions claiming the same reward at once would
  // otherwise both be paid.
  std::lock_guard lock(purse.mutex);
  Writer result;
  result.Varint(1, uint64_t(id));
  const auto* reward = std::find_if(kRewards.begin(), kRewards.end(),
                                    [id](const Reward& entry) { return entry.id == id; });
  std::string_view refusal;
  int64_t given = 0;
  if (reward == kRewards.end()) {
    refusal = "no such reward";
  } else if (purse.claimed[size_t(reward - kRewards.begin())]) {
    refusal = "already claimed";
  } else {
    purse.claimed[size_t(reward - kRewards.begin())] = true;
    given = reward->coins;
    purse.coins += given;
  }
  // Every claim is answered with the coins given and the new total. From 1200 coins, claiming
  // reward 2 answers 500 and 1700; claiming it again answers 0 and 1700 with the refusal text,
  // which a successful claim leaves out.
  result.Varint(2, uint64_t(given));
  result.Varint(3, uint64_t(purse.coins));
  if (!refusal.empty()) result.Text(4, refusal);
  return result.Take();
}

}  // namespace

namespace screens {

// The name repeats after 120 ranks. Adding `rank / 12` moves the last part by 7 for every 12
// ranks, so that each first part meets all ten last parts; without it the move would be 6 and
// reach only five. Rank 13 takes first part 91 % 12 = 7 and last part 40 % 10 = 0: "Halwyn".
std::string RankName(int32_t rank) {
  const auto first = kFirstParts[size_t(rank * 7) % kFirstParts.size()];
  const auto last = kLastParts[size_t(rank * 3 + rank / 12) % kLastParts.size()];
  return std::string(first) + std::string(last);
}

std::vector<uint8_t> RankPageFor(std::span<const uint8_t> query) {
  const auto fields = ReadFields(query);
  // Out-of-range values from a client are clamped rather than trusted.
  const int64_t first = fields ? std::clamp<int64_t>((*fields)[1], 1, kRankRows + 1) : 1;
  // A query without a count asks for 0 rows and gets a page with no entries, as a malformed one
  // does.
  const int64_t count = fields ? std::clamp<int64_t>((*fields)[2], 0, kMaxPageRows) : 0;
  Writer page;
  page.Varint(1, kRankRows);
  page.Varint(2, uint64_t(first));
  // The second condition cuts the last page short: 200 rows from rank 9950 give the 51 up to
  // 10000.
  for (int64_t rank = first; rank < first + count && rank <= kRankRows; ++rank) {
    Writer entry;
    entry.Varint(1, uint64_t(rank));
    entry.Text(2, RankName(int32_t(rank)));
    // Falls by 613 a rank and stays positive to the end: rank 10000 has 2,870,000.
    entry.Varint(3, uint64_t(9'000'000 - rank * 613));
    entry.Varint(4, uint64_t(rank % kCrestCount));
    page.Bytes(3, entry.Take());
  }
  return page.Take();
}

}  // namespace screens

void RegisterScreenHandlers(GameHandlers& handlers) {
  // Both reward handlers hold a share of the purses, which keeps them alive after this function
  // returns.
  auto purses = std::make_shared<Purses>();
  handlers.On(screens::kRankQuery, [](GameSession& session, std::span<const uint8_t> body) {
    session.Send(screens::kRankPage, screens::RankPageFor(body));
  });
  handlers.On(screens::kRewardQuery, [purses](GameSession& session, std::span<const uint8_t> body) {
    session.Send(screens::kRewardList, RewardListOf(purses->Of(AccountOf(body, 1))));
  });
  // A claim has the reward's id in field 1, so its account is in field 2, unlike the query's.
  handlers.On(screens::kRewardClaim, [purses](GameSession& session, std::span<const uint8_t> body) {
    session.Send(screens::kRewardResult, Claim(purses->Of(AccountOf(body, 2)), body));
  });
}

}  // namespace devserver
