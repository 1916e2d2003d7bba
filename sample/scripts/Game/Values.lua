-- Answers the client's typed value requests: a dotted name of a global table's function, or the
-- name of a global function.
local Values = {}

function Values.Call(name, args)
  local tableName, functionName = string.match(name, "^([%w_]+)%.([%w_]+)$")
  local owner = tableName and _G[tableName]
  local fn = owner and owner[functionName]
  if not tableName then
    fn = _G[name]
  end
  if type(fn) ~= "function" then
    error("no value function " .. tostring(name))
  end
  return fn(table.unpack(args or {}))
end

return Values
