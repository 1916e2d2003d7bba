-- The rewards on offer and the player's coins, as the game server keeps them for the account the
-- player logged in with. A claim is the server's to grant: the coins change only when its answer
-- comes.
local Messages = require("Game/Messages")

local Rewards = {
  list = nil,      -- { id, title, coins, claimed } in the server's order, once asked for
  coins = nil,     -- the player's coins
  version = 0,     -- moves on with every change
  claimed = nil,   -- function(id, coins, balance) called for each granted claim
  refusal = nil,   -- why the last claim was refused
  account = nil,   -- whose rewards and coins these are
}

local kQuery = 1503
local kList = 1504
local kClaim = 1505
local kResult = 1506

local function Account()
  return require("Game/Session").Account()
end

-- Asks for the rewards of the account logged in with; another account's are forgotten at once,
-- so that nothing of them shows while the answer is on its way.
function Rewards.Query()
  local account = Account()
  if account ~= Rewards.account then
    Rewards.account = account
    Rewards.list = nil
    Rewards.coins = nil
    Rewards.refusal = nil
    Rewards.version = Rewards.version + 1
  end
  Messages.Send(kQuery, "sample.RewardQuery", { account = account })
end

function Rewards.Claim(id)
  Messages.Send(kClaim, "sample.RewardClaim", { id = id, account = Rewards.account or Account() })
end

function Rewards.Find(id)
  for _, reward in ipairs(Rewards.list or {}) do
    if reward.id == id then
      return reward
    end
  end
  return nil
end

Messages.On(kList, "sample.RewardList", function(message)
  Rewards.list = message.rewards or {}
  Rewards.coins = message.coins
  Rewards.version = Rewards.version + 1
end)

Messages.On(kResult, "sample.RewardResult", function(result)
  Rewards.coins = result.balance
  local refusal = result.refusal
  Rewards.refusal = (refusal ~= nil and refusal ~= "") and refusal or nil
  local reward = Rewards.Find(result.id)
  if reward and not Rewards.refusal then
    reward.claimed = true
  end
  Rewards.version = Rewards.version + 1
  if not Rewards.refusal and Rewards.claimed then
    Rewards.claimed(result.id, result.coins, result.balance)
  end
end)

return Rewards
