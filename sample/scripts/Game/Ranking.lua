-- The ranking, read from the game server a page at a time as the player scrolls: a row that is
-- not here yet asks for its page once, and `Ranking.version` moves on when a page arrives so that
-- the screen can show what came.
local Messages = require("Game/Messages")

local Ranking = {
  total = nil,   -- rows in all, once the first page has come
  rows = {},     -- rank -> { rank, name, power, icon }
  asked = {},    -- page number -> true once asked for
  version = 0,
}

local kQuery = 1501
local kPage = 1502
local kPageRows = 100

local function PageOf(rank)
  return (rank - 1) // kPageRows
end

local function Ask(page)
  if Ranking.asked[page] then
    return
  end
  Ranking.asked[page] = true
  Messages.Send(kQuery, "sample.RankQuery", { first = page * kPageRows + 1, count = kPageRows })
end

-- Asks for the first page; the row count comes with it.
function Ranking.Open()
  Ask(0)
end

-- The row at `rank`, or nil while its page is on its way.
function Ranking.Row(rank)
  local row = Ranking.rows[rank]
  if row == nil then
    Ask(PageOf(rank))
  end
  return row
end

-- Forgets every row (the ranking changed, or the scripts leave the game).
function Ranking.Clear()
  Ranking.total, Ranking.rows, Ranking.asked = nil, {}, {}
  Ranking.version = Ranking.version + 1
end

Messages.On(kPage, "sample.RankPage", function(page)
  Ranking.total = page.total
  for _, entry in ipairs(page.entries or {}) do
    Ranking.rows[entry.rank] = entry
  end
  Ranking.version = Ranking.version + 1
end)

return Ranking
