// The ranking and reward messages, decoded here by a reader of the wire format of its own.
#include "devserver/screen_handlers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devserver/game_server.h"

namespace {

using devserver::screens::kRankRows;

// One decoded message: varint fields and length-delimited fields, each in order.
struct Fields {
  // Several fields may share a number. A multimap keeps equal keys in the order they were
  // inserted, so repeated fields stay in wire order.
  std::multimap<int, uint64_t> numbers;
  std::multimap<int, std::string> bytes;

  // An absent field reads as 0, so a check against 0 passes both for a written zero and for a
  // field left out.
  uint64_t Number(int field) const {
    auto found = numbers.find(field);
    return found == numbers.end() ? 0 : found->second;
  }
  std::string Text(int field) const {
    auto found = bytes.find(field);
    return found == bytes.end() ? std::string() : found->second;
  }
};

// Each key holds the field number above three bits of wire type: 26 is field 3 (26 >> 3) with type
// 2, length-delimited.
Fields Decode(const std::string& body) {
  Fields fields;
  size_t at = 0;
  // Seven bits a byte, the lowest group first, until a byte without the high bit or the end of the
  // body: 0x87 0x27 gives 7 + 39 * 128 = 4999.
  auto varint = [&] {
    uint64_t value = 0;
    for (int shift = 0; at < body.size(); shift += 7) {
      const auto byte = uint8_t(body[at++]);
      value |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) break;
    }
    return value;
  };
  while (at < body.size()) {
    const uint64_t key = varint();
    if ((key & 7) == 0) {
      fields.numbers.emplace(int(key >> 3), varint());
    } else {
      EXPECT_EQ(key & 7, 2u) << "only varint and length-delimited fields are written";
      const size_t size = size_t(varint());
      // The wire type does not tell text from a nested message, so the bytes are kept as they are
      // and the caller decodes those that hold a message.
      fields.bytes.emplace(int(key >> 3), body.substr(at, size));
      at += size;
    }
  }
  return fields;
}

// Keys are written as a single byte, so field numbers must stay below 16. {1, 4999} becomes 08 87
// 27.
std::string Varints(std::initializer_list<std::pair<int, uint64_t>> fields) {
  std::string body;
  for (auto [field, value] : fields) {
    body.push_back(char(field << 3));
    // The body runs before the test because a zero still takes one byte: {1, 0} is written as 08
    // 00.
    do {
      body.push_back(char((value & 0x7f) | (value >= 0x80 ? 0x80 : 0)));
      value >>= 7;
    } while (value);
  }
  return body;
}

// A short length-delimited field (under 128 bytes).
std::string TextField(int field, const std::string& text) {
  // The length is a single byte too, hence the limit. Field 2 with "Aldric" is 0x12, 0x06 and the
  // six letters.
  return std::string(1, char((field << 3) | 2)) + char(text.size()) + text;
}

// A session that keeps what the handlers send.
class Recorder : public devserver::GameSession {
 public:
  void Send(uint16_t num, std::span<const uint8_t> body) override {
    // The span is only a view, so the body is copied for the tests to read after the handler has
    // returned.
    sent.emplace_back(num, std::string(body.begin(), body.end()));
  }
  void Close() override {}
  uint32_t ServerId() const override { return 0; }

  std::vector<std::pair<uint16_t, std::string>> sent;
};

// The rows of a page are its repeated field 3, returned in the order written; the rank checks
// count on that order.
std::vector<Fields> Rows(const Fields& page) {
  std::vector<Fields> rows;
  for (auto [it, end] = page.bytes.equal_range(3); it != end; ++it)
    rows.push_back(Decode(it->second));
  return rows;
}

// A view without a copy: the text must outlive its use. A temporary passed within the same call
// expression lives long enough.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Only the rows are returned, so a test of the page's own fields has to decode the page itself.
std::vector<Fields> PageFor(const std::string& query) {
  const std::vector<uint8_t> bytes = devserver::screens::RankPageFor(Bytes(query));
  return Rows(Decode(std::string(bytes.begin(), bytes.end())));
}

TEST(RankPages, RowsOfTheAskedRangeAndNothingPastTheEnd) {
  struct Case {
    std::string query;
    uint64_t first;  // the first row's rank
    size_t rows;
  };
  const uint64_t last = kRankRows;
  // Five rows asked from last - 1 leave two, last - 1 and last. Where no rows are due, the first
  // rank is not looked at.
  const std::vector<Case> cases = {
      {Varints({{1, 4999}, {2, 3}}), 4999, 3},
      {Varints({{1, last - 1}, {2, 5}}), last - 1, 2},
      {Varints({{1, last + 40}, {2, 5}}), 0, 0},
      // Rank 0 is before the first; a huge count is cut to a page.
      {Varints({{1, 0}, {2, 100000}}), 1, size_t(devserver::screens::kMaxPageRows)},
      // Not a message at all: no rows.
      {std::string("\xff\xff\xff", 3), 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<Fields> rows = PageFor(c.query);
    ASSERT_EQ(rows.size(), c.rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      const uint64_t rank = c.first + i;
      EXPECT_EQ(rows[i].Number(1), rank);
      EXPECT_EQ(rows[i].Text(2), devserver::screens::RankName(int32_t(rank)));
      EXPECT_LT(rows[i].Number(4), uint64_t(devserver::screens::kCrestCount));
    }
  }
  // This query leaves out the count field, and the total must still be there.
  const std::vector<uint8_t> bytes = devserver::screens::RankPageFor(Bytes(Varints({{1, 7}})));
  EXPECT_EQ(Decode(std::string(bytes.begin(), bytes.end())).Number(1), last)
      << "every page tells the row count";
}

TEST(RankPages, PowerFallsWithRank) {
  const std::vector<Fields> rows = PageFor(Varints({{1, 1}, {2, 50}}));
  ASSERT_EQ(rows.size(), 50u);
  // Each row is compared with the one before, so the loop starts at 1; equal powers fail as well.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_LT(rows[i].Number(3), rows[i - 1].Number(3));
}

TEST(Rewards, EachIsClaimedOnceAndTheBalanceFollows) {
  devserver::GameHandlers handlers;
  devserver::RegisterScreenHandlers(handlers);
  Recorder session;
  // Gives the decoded last message, so the handler must have answered before it returns, and the
  // id must be registered.
  auto call = [&](uint16_t num, const std::string& body) {
    (*handlers.Find(num))(session, Bytes(body));
    return Decode(session.sent.back().second);
  };

  const Fields list = call(devserver::screens::kRewardQuery, "");
  EXPECT_EQ(session.sent.back().first, devserver::screens::kRewardList);
  EXPECT_EQ(list.Number(2), uint64_t(devserver::screens::kStartCoins));
  auto [first, end] = list.bytes.equal_range(1);
  ASSERT_NE(first, end);
  const Fields reward = Decode(first->second);
  const uint64_t id = reward.Number(1);
  const uint64_t coins = reward.Number(3);
  EXPECT_EQ(reward.Number(4), 0u) << "nothing is claimed at first";

  const Fields granted = call(devserver::screens::kRewardClaim, Varints({{1, id}}));
  EXPECT_EQ(session.sent.back().first, devserver::screens::kRewardResult);
  EXPECT_EQ(granted.Number(2), coins);
  EXPECT_EQ(granted.Number(3), devserver::screens::kStartCoins + coins);
  // An empty reason marks a granted claim.
  EXPECT_EQ(granted.Text(4), "");

  const Fields again = call(devserver::screens::kRewardClaim, Varints({{1, id}}));
  EXPECT_EQ(again.Number(2), 0u);
  // A refused claim still reports the balance, unchanged by the second try.
  EXPECT_EQ(again.Number(3), devserver::screens::kStartCoins + coins);
  EXPECT_EQ(again.Text(4), "already claimed");

  const Fields unknown = call(devserver::screens::kRewardClaim, Varints({{1, 999}}));
  EXPECT_EQ(unknown.Number(2), 0u);
  EXPECT_EQ(unknown.Text(4), "no such reward");

  const Fields after = call(devserver::screens::kRewardQuery, "");
  EXPECT_EQ(Decode(after.bytes.find(1)->second).Number(4), 1u) << "the claim is remembered";
}

TEST(Rewards, EveryAccountHasItsOwnCoinsAndClaims) {
  devserver::GameHandlers handlers;
  devserver::RegisterScreenHandlers(handlers);
  Recorder session;
  auto call = [&](uint16_t num, const std::string& body) {
    (*handlers.Find(num))(session, Bytes(body));
    return Decode(session.sent.back().second);
  };
  // The claim carries the account's name in field 2, after the reward's id, while the queries
  // below carry it in field 1.
  const Fields granted =
      call(devserver::screens::kRewardClaim, Varints({{1, 1}}) + TextField(2, "Aldric"));
  ASSERT_EQ(granted.Text(4), "");
  EXPECT_GT(granted.Number(3), uint64_t(devserver::screens::kStartCoins));

  const Fields other = call(devserver::screens::kRewardQuery, TextField(1, "Brenna"));
  EXPECT_EQ(other.Number(2), uint64_t(devserver::screens::kStartCoins)) << "a fresh purse";
  EXPECT_EQ(Decode(other.bytes.find(1)->second).Number(4), 0u) << "nothing claimed yet";
  // Asked after the other account's query, so this also shows that serving one account leaves the
  // other's state alone.
  const Fields first = call(devserver::screens::kRewardQuery, TextField(1, "Aldric"));
  EXPECT_EQ(first.Number(2), granted.Number(3)) << "the first account keeps its coins";
  EXPECT_EQ(Decode(first.bytes.find(1)->second).Number(4), 1u);
}

}  // namespace
