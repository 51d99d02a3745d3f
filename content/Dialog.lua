-- The conversations of the world map. The world level calls Dialog:Begin(npcName) when the
-- hero reaches a person who offers a talk (Dialog:IsActive below). A talk is a Lua function that runs as a coroutine:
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

-- The portrait's clips of a figure "mesh.skm;levels;track.ska" of the heroes' rig.
local function Animation(model)
  return { Talk = { {model, 0, 5, 55, 60, 1} }, Inactive = { {model, 0, 10, 50, 60, 1} } }
end

local function Speaker(figure, style)
  return {
    Animation = Animation(Figure(figure)),
    -- Head and shoulders from in front (the figures face +z), a little from above.
    ConversationCamera = { ax = -5, ay = 0, az = 0, cx = 0, cy = 1.45, cz = 0, dist = 1.8, fov = 35 },
    TextStyle = style,
  }
end

-- The figure of the hero the player chose (HeroClass, Hero.lua) in the skin he wears on the
-- map; nil where the hero's tables give none.
local function HeroFigure()
  if type(HeroClass) ~= "function" or type(Hero) ~= "table" then return nil end
  local class = Hero[HeroClass()]
  local skin = type(class) == "table" and type(class.Skins) == "table" and class.Skins[class.CurSkin] or nil
  local clips = type(skin) == "table" and type(skin.Animation) == "table" and skin.Animation.WaitWorld or nil
  local model = type(clips) == "table" and type(clips[1]) == "table" and clips[1][1] or nil
  return type(model) == "string" and model or nil
end

Dialog = {
  WidthText = 400,  -- set by Talker:Begin: the width the lines may take, in 800 x 600 units
  Answer = nil,     -- the answer last chosen
  -- The hero's portrait takes the chosen hero's figure as each talk begins (the warrior's
  -- stands in where none is known).
  Speakers = {
    Hero = Speaker("heroWarrior", "Hero"),
    Brenna = Speaker("npcCaptain", "Npc"),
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

-- Captain Brenna offers the quest WolvesOfTheForest (quests.lua). Her greeting is talk 1 of
-- Talks.dat: its lines up to the hero's last one, which becomes the answer that takes the
-- quest. Keep the two alike when changing either.
local wolves = "WolvesOfTheForest"

-- A note of the journal about a quest: the quest's title, then the text.
local function QuestNote(name, text)
  local title = type(Quest[name]) == "table" and Quest[name].Title
  return type(title) == "string" and (title .. ": " .. text) or text
end

Dialog.BrennaGreeting = {
  {"Brenna", "Halt, traveller. The road south is not safe after dusk."},
  {"Hero", "What walks there?"},
  {"Brenna", "Wolves. A great pack from the old forest hunts the meadow south of the town, bolder each night."},
  {"Brenna", "Break that pack and the town will remember your name."},
}

Dialog.Talks.Brenna = function()
  if not QuestLog.IsAccepted(wolves) then
    for _, line in ipairs(Dialog.BrennaGreeting) do Say(line[1], line[2]) end
    local answer = Ask("Hero", {
      {"accept", "Then I will see to it."},
      {"refuse", "Wolves are no concern of mine."},
    })
    if answer == "accept" then
      QuestLog.Accept(wolves)
      Journal:Add(wolves, QuestNote(wolves, "Captain Brenna asked me to break the wolf pack of the old forest. "
        .. "It hunts the meadow south of Riverford, a short walk down the coast; the map (M) marks it in red."))
      Say("Brenna", "Then go, and may the road be kind to you.")
    else
      -- She asks again the next time: the "!" stays over her head.
      Say("Brenna", "As you wish. Keep to the road after dark.", 90)
    end
  elseif QuestLog.IsFinished(wolves) and not Quest[wolves].Reported then
    -- Talk 2 of Talks.dat: the hero reports the pack broken.
    Say("Hero", "The pack of the old forest is no more.")
    Say("Brenna", "Then the road is open again. Well done.")
    Quest[wolves].Reported = true
    Journal:Add(wolves .. "Done", QuestNote(wolves, "the pack is broken, and Captain Brenna thanked me."))
  else
    Say("Brenna", "The wolves still hunt the meadow south of the town. Break that pack, traveller.", 90)
  end
end

-- What each person has to offer: a function that answers true while that person has
-- something new to say. Brenna offers the quest until it is taken, and again once it is done
-- and not yet reported to her.
Dialog.Offers = {
  Brenna = function()
    if not QuestLog.IsAccepted(wolves) then return true end
    return QuestLog.IsFinished(wolves) and not Quest[wolves].Reported
  end,
}

-- Anyone else greets the hero and goes back to work.
Dialog.Talks.Default = function(npcName)
  Say(Dialog.Speakers[npcName] and npcName or "Hero", "Good day to you.", 60)
end

-- Starts the talk of that person.
function Dialog:Begin(npcName)
  local hero, figure = self.Speakers.Hero, HeroFigure()
  if type(hero) == "table" and figure ~= nil then hero.Animation = Animation(figure) end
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

-- Whether the person has a talk to offer: the world level shows the "!" over them and the
-- "Use" cursor while it does. Asked on every draw of a person: keep the offers quick.
function Dialog:IsActive(npcName)
  local offer = self.Offers[npcName]
  return offer ~= nil and offer() == true
end

function Dialog.Select(answer)
  Dialog.Answer = answer
end
