-- Helpers shared by the scripts. Other scripts may add their own functions to this table.
utils = utils or {}

-- Order of key types when keys are sorted: numbers, then strings, then booleans.
local keyTypeOrder = { number = 1, string = 2, boolean = 3 }

local function numberText(v)
  if v ~= v then return "0/0" end
  if v == math.huge then return "1/0" end
  if v == -math.huge then return "-1/0" end
  return string.format("%.17g", v)
end

local function keyText(k, where)
  local t = type(k)
  if t == "string" then return string.format("%q", k) end
  if t == "number" then return numberText(k) end
  if t == "boolean" then return tostring(k) end
  error("utils: a key of type " .. t .. " cannot be written (" .. where .. ")", 0)
end

local function sortedKeys(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b)
    local ta, tb = keyTypeOrder[type(a)] or 4, keyTypeOrder[type(b)] or 4
    if ta ~= tb then return ta < tb end
    if ta == 3 then return (not a) and b end
    if ta == 4 then return tostring(a) < tostring(b) end
    return a < b
  end)
  return keys
end

-- Appends the fields of t, one per line, to the list of text pieces `out`. Tables that are
-- being written (`open`) must not come again: a cycle has no text. With `count`, the values
-- the compiled text keeps as constants (count.seen, count.n) and the deepest nesting of
-- tables (count.depth, t's own depth is `depth`) are counted as well.
local function writeFields(out, t, indent, sorted, open, where, count, depth)
  open[t] = true
  if count then
    if depth > count.depth then count.depth = depth end
  end
  local keys
  if sorted then
    keys = sortedKeys(t)
  else
    keys = {}
    for k in pairs(t) do keys[#keys + 1] = k end
  end
  for _, k in ipairs(keys) do
    local v = t[k]
    local place = where .. "[" .. tostring(k) .. "]"
    local vt = type(v)
    if count then
      count:add(k)
      count:add(v)
    end
    out[#out + 1] = indent .. "[" .. keyText(k, place) .. "] = "
    if vt == "string" then
      out[#out + 1] = string.format("%q", v)
    elseif vt == "number" then
      out[#out + 1] = numberText(v)
    elseif vt == "boolean" then
      out[#out + 1] = tostring(v)
    elseif vt == "table" then
      if open[v] then error("utils: the table refers to itself at " .. place, 0) end
      out[#out + 1] = "{\n"
      writeFields(out, v, indent .. "  ", sorted, open, place, count, depth and depth + 1)
      out[#out + 1] = indent .. "}"
    else
      error("utils: a value of type " .. vt .. " cannot be written (" .. place .. ")", 0)
    end
    out[#out + 1] = ",\n"
  end
  open[t] = nil
end

-- The fields of the table as Lua text, one "[key] = value," per line starting with indent;
-- nested tables follow, indented further. With sorted the keys come in a fixed order
-- (numbers, strings, booleans), so the same table always gives the same text. Strings are
-- quoted with %q, numbers keep every digit (%.17g; infinities and NaN as 1/0, -1/0, 0/0).
-- Functions, userdata, threads and cycles have no text: they raise an error naming the
-- place.
function utils.GetTextTable(t, indent, sorted)
  local out = {}
  writeFields(out, t, indent or "", sorted, {}, "")
  return table.concat(out)
end

-- What Lua 5.1's compiler can make of the text: one function holds at most 262143 constants
-- (each different string and number once: a key, a value, the global's name; 1/0, -1/0 and
-- 0/0 spell theirs with 1, -1 and 0), and tables may nest at most 196 deep inside the one the
-- text assigns (past that it has "too many syntax levels").
local MAX_CONSTANTS, MAX_DEPTH = 262143, 196

local function newConstantCount(name)
  local count = { seen = {}, n = 0, depth = 0 }
  function count:add(v)
    local vt = type(v)
    if vt == "table" then return end
    if vt == "number" and (v ~= v or v == math.huge or v == -math.huge) then
      self:add(0)
      if v == math.huge then self:add(1) elseif v == -math.huge then self:add(-1) end
      return
    end
    if not self.seen[v] then
      self.seen[v] = true
      self.n = self.n + 1
    end
  end
  count:add(name)
  return count
end

-- Writes the table as the Lua text that assigns it to the global `name` into the file at
-- path, through the game's own writer (which writes only the file of the save being made).
-- Raises an error when the table has no text, when its text is more than Lua's compiler can
-- take (too many different strings and numbers, tables nested too deep: the error says the
-- limit) or the file cannot be written.
function utils.SaveToFileTable(t, path, name, sorted)
  local out, count = {}, newConstantCount(name)
  writeFields(out, t, "  ", sorted, {}, "", count, 0)
  if count.n > MAX_CONSTANTS then
    error("utils: the table holds " .. count.n .. " different strings and numbers, more than the " ..
          MAX_CONSTANTS .. " one saved table can hold", 0)
  end
  if count.depth > MAX_DEPTH then
    error("utils: the table's tables nest " .. count.depth .. " deep, more than the " .. MAX_DEPTH ..
          " a saved table can hold", 0)
  end
  Serializator:WriteText(path, name .. " =\n{\n" .. table.concat(out) .. "};\n")
end

-- A deep copy of a table: every nested table is copied too, so the copy shares nothing with
-- the original (the world editor copies a town's entries this way when it clones an
-- object). Strings, numbers and booleans are copied as they are; a value that is not a
-- table comes back unchanged. Functions, userdata and threads cannot be copied, and a table
-- that contains itself has no end: both raise an error naming the place, e.g.
-- "clone: a function cannot be copied (at [2][1])". Metatables are not copied.
local function copyValue(v, open, where)
  local vt = type(v)
  if vt == "table" then
    if open[v] then error("clone: the table refers to itself at " .. (where == "" and "its top" or where), 0) end
    open[v] = true
    local copy = {}
    for k, value in pairs(v) do
      local place = where .. "[" .. tostring(k) .. "]"
      copy[copyValue(k, open, place)] = copyValue(value, open, place)
    end
    open[v] = nil
    return copy
  end
  if vt == "string" or vt == "number" or vt == "boolean" or vt == "nil" then return v end
  error("clone: a " .. vt .. " cannot be copied (at " .. (where == "" and "its top" or where) .. ")", 0)
end

function clone(t)
  return copyValue(t, {}, "")
end

-- The lists of a house in the table Town (Continent<n>Towns.lua) whose entries are objects.
local houseLists = { "Objs", "Npcs", "Saos", "Trees", "Skms", "Psps" }

-- Removes an object's entry from the town data: the world editor calls this when it deletes
-- an object (or moves it to another house), with the object's own table, which is a town of
-- Town, a house of a town's Houses, or an entry of one of a house's lists. A list entry is
-- taken out with table.remove, so the list stays without holes. Returns true when the entry
-- was found; anything else (not a table, not in Town) changes nothing and returns false.
function utils.FindObjectAndClear(entry)
  if type(entry) ~= "table" or type(Town) ~= "table" then return false end
  for townName, town in pairs(Town) do
    if rawequal(town, entry) then
      Town[townName] = nil
      return true
    end
    local houses = type(town) == "table" and town.Houses
    if type(houses) == "table" then
      for houseName, house in pairs(houses) do
        if rawequal(house, entry) then
          houses[houseName] = nil
          return true
        end
        if type(house) == "table" then
          for _, listName in ipairs(houseLists) do
            local list = house[listName]
            if type(list) == "table" then
              for i = 1, #list do
                if rawequal(list[i], entry) then
                  table.remove(list, i)
                  return true
                end
              end
            end
          end
        end
      end
    end
  end
  return false
end
