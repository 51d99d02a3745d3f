-- The conversations of the world map. The world level calls Dialog:Begin(npcName) when the
-- hero reaches a person who offers a talk. A talk is a Lua function that runs as a coroutine:
-- Say shows one line and waits for the player (Space, Escape or a click) or for the given
-- number of steps of 1/30 s (0: only the player); Ask shows the answers and waits until one
-- is clicked or its number key pressed. Talker (the program's conversation window) calls
-- Dialog.Select with the chosen answer, then goes on with the talk.
--
-- A speaker is a table with the animations of the figure in the portrait (Talk while it
-- speaks, Inactive while it listens; {figure, first frame, loop start, loop end, last frame,
-- weight}), the portrait's camera (ConversationCamera: angles ax, ay, az in degrees, target
-- cx, cy, cz, distance dist, field of view fov) and its TextStyle (TextStyle.lua).
local function Figure(name)
  return name .. ".skm;1;" .. name .. ".ska"
end

local function Speaker(figure, style)
  local talk = { {Figure(figure), 0, 5, 55, 60, 1} }
  return {
    Animation = { Talk = talk, Inactive = { {Figure(figure), 0, 10, 50, 60, 1} } },
    ConversationCamera = { ax = 10, ay = 180, az = 0, cx = 0, cy = 1.6, cz = 0, dist = 3, fov = 35 },
    TextStyle = style,
  }
end

Dialog = {
  WidthText = 400,  -- set by Talker:Begin: the width the lines may take, in 800 x 600 units
  Answer = nil,     -- the answer last chosen
  Speakers = {
    Hero = Speaker("heroWarrior", "Hero"),
    Brenna = Speaker("heroValkyrie", "Npc"),
    Miller = Speaker("heroMage", "Npc"),
  },
  Talks = {},
}

-- Shows a line and waits.
local function Say(speaker, text, wait)
  Talker:Speech(Dialog.Speakers[speaker], text, wait or 0, speaker)
  coroutine.yield()
end

-- Shows the answers {id, text} and waits; gives the id chosen.
local function Ask(speaker, answers)
  local ids, texts = {}, {}
  for i, answer in ipairs(answers) do
    ids[i] = answer[1]
    texts[i] = i .. ". " .. answer[2]
  end
  Talker:Select(Dialog.Speakers[speaker], ids, texts)
  coroutine.yield()
  return Dialog.Answer
end

-- The captain at the gate warns of the wolves.
Dialog.Talks.Brenna = function()
  Say("Brenna", "Halt, traveller. Wolves came down from the northern forest last night.")
  local answer = Ask("Hero", {
    {"help", "I will drive them back into the trees."},
    {"leave", "Wolves are no concern of mine."},
  })
  if answer == "help" then
    Say("Brenna", "Then go east along the river. May the road be kind to you.")
    Journal:Add("wolves", "Brenna asked me to drive the wolves back into the northern forest.")
  else
    Say("Brenna", "As you wish. Keep to the road after dark.", 90)
  end
end

-- Anyone else greets the hero and goes back to work.
Dialog.Talks.Default = function(npcName)
  Say(Dialog.Speakers[npcName] and npcName or "Hero", "Good day to you.", 60)
end

-- Starts the talk of that person.
function Dialog:Begin(npcName)
  local talk = self.Talks[npcName] or self.Talks.Default
  local run = coroutine.create(function()
    talk(npcName)
    Talker:End()
  end)
  -- Each time the player goes on, the talk runs to its next line; its errors are not hidden.
  local function goOn()
    local ok, message = coroutine.resume(run)
    if not ok then error(message, 0) end
  end
  Talker:Begin(goOn)
  goOn()
end

function Dialog.Select(answer)
  Dialog.Answer = answer
end
