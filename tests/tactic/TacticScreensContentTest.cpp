// The battle's screens in content/gui/TacticScreens.lua (and the spell book it opens) run over
// stand-ins of the interface classes that check the arguments the real classes require: each
// screen loads, its functions take the argument shapes the battle gives them and hostile ones,
// and its buttons call the battle's methods.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"

namespace {

// Image, Text and Button stand-ins: each element is kept in Made with what it was given;
// wrong argument types are errors, as in the real classes.
constexpr const char* kInterfaceStandIns = R"(
Config = { ScreenWidth = 800, ScreenHeight = 600, ContinentName = { "Vale" } }
Made = {}
local function Element(kind)
  local e = { kind = kind, shown = true, enabled = true }
  function e:SetText(t) assert(type(t) == 'string', 'SetText needs a string') self.text = t end
  function e:Show() self.shown = true end
  function e:Hide() self.shown = false end
  function e:Enable() self.enabled = true end
  function e:Disable() self.enabled = false end
  function e:NeedGlowOnEnter() end
  Made[#Made + 1] = e
  return e
end
local function Numbers(...)
  for i, v in ipairs({...}) do assert(type(v) == 'number', 'argument ' .. i .. ' is not a number') end
end
Image = { new = function(_, x, y, w, h, picture)
  Numbers(x, y, w, h) assert(type(picture) == 'string')
  local e = Element('Image') e.picture = picture return e end }
Text = { new = function(_, x, y, size, text, font, align, colour, a, b, owner, onClick)
  Numbers(x, y, size) assert(type(text) == 'string', 'text') assert(type(font) == 'string', 'font')
  local e = Element('Text') e.text = text e.owner = owner e.onClick = onClick return e end }
Button = { new = function(_, x, y, mode, description, owner, onClick)
  Numbers(x, y)
  local normal = description.Normal
  assert(type(normal) == 'table' and type(normal[1]) == 'number' and type(normal[5]) == 'string', 'Normal')
  local e = Element('Button') e.picture = normal[5] e.owner = owner e.onClick = onClick return e end }
-- The texts the screen shows, in the order they were made.
function Texts()
  local s = {}
  for _, e in ipairs(Made) do if e.kind == 'Text' and e.shown then s[#s + 1] = e.text end end
  return table.concat(s, '|')
end
-- Clicks the button whose caption (the text made right after it) is given.
function Click(caption)
  for i, e in ipairs(Made) do
    if e.kind == 'Button' and Made[i + 1] ~= nil and Made[i + 1].text == caption then
      assert(e.enabled, caption .. ' is disabled')
      return e.onClick(e.owner)
    end
  end
  error('no button ' .. caption)
end
-- A scene that records the methods called on it.
Calls = ''
local function Recorder()
  return setmetatable({}, { __index = function(_, name)
    return function(self) Calls = Calls .. name .. ';' end
  end })
end
function NewScene(name) GUIScene[name].scene = Recorder() Made = {} Calls = '' end
GUIScene = {}
)";

// Runs the real screen scripts in a Lua state of their own, with the interface classes replaced by
// recorders. A test calls NewScene to give a screen a recording scene and to empty Made and Calls,
// then Load, which fills Made with the elements it creates. Texts and Click work on Made, and what
// the buttons ask of the battle collects in Calls. NewScene therefore has to come before Load, and
// anything a later chunk needs must be a Lua global.
class TacticScreensContent : public testing::Test {
 protected:
  void SetUp() override {
    m_Lua.Run(kInterfaceStandIns);
    for (const char* file : {"LocalTexts.lua", "gui/WorldGui.lua", "gui/WorldScreens.lua", "gui/TacticScreens.lua"})
      m_Lua.Run(ContentFile(file).c_str());
  }
  std::string Eval(const std::string& expression) const { return m_Lua.Eval(expression); }
  // "ok" or the error of the chunk.
  std::string Try(const std::string& chunk) const {
    // The chunk runs inside pcall, so a Lua error comes back as its message and a failed check
    // prints it instead of stopping at an exception. Locals of the chunk are gone afterwards.
    return m_Lua.Eval("(function() local ok, e = pcall(function() " + chunk +
                      " end) if ok then return 'ok' end return tostring(e) end)()");
  }

  // GoogleTest builds a new fixture object for each test, so globals do not pass from one test to
  // the next. They do pass between the cases of one test.
  CScriptEnv m_Lua;
};

}  // namespace

TEST_F(TacticScreensContent, TheBattleBarShowsTurnAndTroopAndItsButtonsCallTheBattle) {
  // S is global because the following Try and Eval calls are separate chunks.
  m_Lua.Run("NewScene('TacticLevel') S = GUIScene.TacticLevel");
  ASSERT_EQ(Try("S:Load({ engine = true })"), "ok");
  // tostring tells a flag set to false from one never set, which would read "nil".
  EXPECT_EQ(Eval("tostring(S._IsWaitMove)"), "false");
  EXPECT_EQ(Eval("tostring(S.isEnemyTurn)"), "false");
  ASSERT_EQ(Try("S:NextTroop('Archer', 5) S:SetNumTurn(3) S:Update()"), "ok");
  EXPECT_EQ(Eval("S.turnText.text"), "Turn 3");
  // The bar is given the unit's key, Archer, and shows the name the player reads.
  EXPECT_EQ(Eval("S.troopText.text"), "Archers (5)");

  // Click finds a button by the text made directly after it, so a screen has to create each
  // caption right behind its button.
  for (const char* button : {"Wait", "Skip", "Spells", "Menu"}) ASSERT_EQ(Try(std::string("Click('") + button + "')"), "ok");
  // Every call is recorded with a closing semicolon, so this checks the order and that each click
  // made exactly one call. Skip reaches the battle as NextTroop.
  EXPECT_EQ(Eval("Calls"), "WaitMove;NextTroop;OnOpenSpellBook;OnOpenGameMenu;");

  // A troop that has waited cannot wait again; in the enemy's turn no button answers.
  const struct {
    // Both flags are set in every case, since all cases share one screen and would otherwise
    // inherit the state before.
    const char* state;
    const char* enabled;  // Wait Skip Spells Menu
  } cases[] = {
      {"S._IsWaitMove = false S.isEnemyTurn = false", "true true true true"},
      {"S._IsWaitMove = true S.isEnemyTurn = false", "false true true true"},
      {"S._IsWaitMove = false S.isEnemyTurn = true", "false false false false"},
  };
  for (const auto& c : cases) {
    // Setting the flags alone does not touch the buttons; Update carries them over.
    m_Lua.Run((std::string(c.state) + " S:Update()").c_str());
    EXPECT_EQ(Eval("tostring(S.buttons.Wait.button.enabled) .. ' ' .. tostring(S.buttons.Skip.button.enabled) .. ' ' "
                   ".. tostring(S.buttons.Spells.button.enabled) .. ' ' .. tostring(S.buttons.Menu.button.enabled)"),
              c.enabled)
        << c.state;
  }

  // Values the battle should not give still show something sensible.
  const struct {
    // The calls run in turn on the same screen, so "Turn 3" stays from above until SetNumTurn gets
    // a bad value. Fractions are cut, 2.7 to 2, while NaN, text and 1e400, which overflows to
    // infinity, become 0.
    const char* call;
    // An empty string means that this text is not compared; the call still has to succeed.
    const char* troop;
    const char* turn;
  } hostile[] = {
      {"S:NextTroop(nil, nil)", " (0)", "Turn 3"},
      {"S:NextTroop('Wolf', 0/0)", "Wolves (0)", "Turn 3"},
      {"S:NextTroop('Bear', 2.7)", "Bear (2)", "Turn 3"},
      {"S:NextTroop({}, 'x')", "", "Turn 3"},
      {"S:SetNumTurn('x')", "", "Turn 0"},
      {"S:SetNumTurn(1e400)", "", "Turn 0"},
  };
  for (const auto& h : hostile) {
    // No Update follows, so the setters themselves have to write the texts.
    EXPECT_EQ(Try(h.call), "ok") << h.call;
    if (*h.troop != '\0') {
      EXPECT_EQ(Eval("S.troopText.text"), h.troop) << h.call;
    }
    if (*h.turn != '\0') {
      EXPECT_EQ(Eval("S.turnText.text"), h.turn) << h.call;
    }
  }
}

TEST_F(TacticScreensContent, TheUnitPanelShowsTheCreatureAndHidesAgain) {
  m_Lua.Run("NewScene('UnitInfo') U = GUIScene.UnitInfo");
  ASSERT_EQ(Try("U:Load({})"), "ok");
  // Texts skips hidden elements, so the panel may have made its texts already.
  EXPECT_EQ(Eval("Texts()"), "");  // hidden until a creature is pointed at
  // The table holds the creature's present values and the last argument is its full health: 31 and
  // 40 become "31 / 40".
  ASSERT_EQ(Try("U:SetUnit('Archer', { Health = 31, Damage = 5, RangeAttackDamage = 12, RangeAttackAbility = true,"
                " Speed = 3 }, 40)"),
            "ok");
  // U.bp is read here, after SetUnit, so the two calls keep this order. The number behind a
  // spell's name is its qnturn, 2, and not its castValue.
  ASSERT_EQ(Try("U:SetInfo({ name = 'Archer', qn = 4, bp = U.bp, spells = { { name = 'Slow', qnturn = 2, castValue = 1 } } })"),
            "ok");
  EXPECT_EQ(Eval("Texts()"), "Archers|Creatures: 4|Health: 31 / 40|Blow: 5|Shot: 12|Walk: 3|Spells: Slow (2)");
  // Hiding also sets the start for the cases below, whose calls must bring the panel back.
  ASSERT_EQ(Try("U:Hide()"), "ok");
  EXPECT_EQ(Eval("Texts()"), "");

  // Hostile shapes: missing tables, wrong types; the panel still fills.
  const struct {
    // All cases reuse the panel that showed the archers, so old values must be overwritten even
    // when the new ones are missing: 31 / 40 turns into 0 / 0.
    const char* call;
    // An empty text that is shown still gets its separator. The bar at the end is the empty spell
    // line and a bar at the start a missing name. A unit without a ranged attack shows a dash for
    // its shot.
    const char* texts;
  } cases[] = {
      {"U:SetUnit('Wolf', nil, nil) U:SetInfo(nil)", "Wolves|Creatures: 0|Health: 0 / 0|Blow: 0|Shot: -|Walk: 0|"},
      {"U:SetUnit(nil, 'bp', 'x') U:SetInfo({ qn = 'many', bp = 5, spells = 'none' })",
       "|Creatures: 0|Health: 0 / 0|Blow: 0|Shot: -|Walk: 0|"},
      {"U:SetUnit('Wolf', { Health = 0/0, Damage = 'x' }, 30) U:SetInfo({ spells = { 5, { qnturn = 1 } } })",
       "Wolves|Creatures: 0|Health: 0 / 30|Blow: 0|Shot: -|Walk: 0|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Try(c.call), "ok") << c.call;
    EXPECT_EQ(Eval("Texts()"), c.texts) << c.call;
  }
}

TEST_F(TacticScreensContent, DefeatShowsItsPictureAndAClickOrEscapeGoesOn) {
  const struct {
    const char* args;
    // A missing, empty or wrongly typed bgnd falls back to the common defeat picture, so the
    // screen always has something to click.
    const char* picture;
  } cases[] = {
      {"{ bgnd = 'scrYouAreDead.tga' }", "scrYouAreDead.tga"},
      {"{ bgnd = 'scrIlsaDead.tga' }", "scrIlsaDead.tga"},
      {"nil", "scrYouAreDead.tga"},
      {"{ bgnd = 5 }", "scrYouAreDead.tga"},
      {"{ bgnd = '' }", "scrYouAreDead.tga"},
  };
  for (const auto& c : cases) {
    // Made is emptied for every case, which makes Made[1] the first element of this screen and not
    // of the one before.
    m_Lua.Run("NewScene('Defeat')");
    ASSERT_EQ(Try(std::string("GUIScene.Defeat:Load(") + c.args + ")"), "ok") << c.args;
    EXPECT_EQ(Eval("Made[1].picture"), c.picture) << c.args;
    // The picture itself is the button, so a click on it goes on.
    EXPECT_EQ(Eval("Made[1].kind"), "Button") << c.args;
    // The handler is called directly with its owner, because Click looks for a caption and the
    // picture is not found by one.
    ASSERT_EQ(Try("Made[1].onClick(Made[1].owner)"), "ok");
    EXPECT_EQ(Eval("Calls"), "OnOk;") << c.args;
  }
  EXPECT_EQ(Eval("tostring(GUIScene.Defeat.isChild)"), "true");
  ASSERT_EQ(Try("GUIScene.Defeat:_OnCancel()"), "ok");
  // The first OnOk is the last case's click, as no NewScene came between; cancelling adds the
  // second.
  EXPECT_EQ(Eval("Calls"), "OnOk;OnOk;");
}

TEST_F(TacticScreensContent, VictoryListsTheFallenAndContinueClosesIt) {
  const struct {
    // This becomes TacticLevel.Scene, where the screen asks for the dead. The recorder that
    // receives OnOk is a different object, the screen's own scene field.
    const char* level;
    // An answer that is no table counts as no losses. In a mixed list the 5 is skipped, and the
    // wolf without qn is listed with 0.
    const char* texts;
  } cases[] = {
      {"{ GetDeadTroops = function() return { { liter = 1, name = 'Archer', qn = 2 }, "
       "{ liter = 2, name = 'Swordsman', qn = 1 } } end }",
       "Victory!|Fallen in battle:|Archers: 2|Swordsmen: 1|Continue|Results"},
      {"{ GetDeadTroops = function() return {} end }", "Victory!|Your army is whole.|Continue|Results"},
      {"{ GetDeadTroops = function() return 'x' end }", "Victory!|Your army is whole.|Continue|Results"},
      {"{ GetDeadTroops = function() return { 5, { name = 'Wolf' } } end }",
       "Victory!|Fallen in battle:|Wolves: 0|Continue|Results"},
      {"nil", "Victory!|Your army is whole.|Continue|Results"},
  };
  for (const auto& c : cases) {
    // TacticLevel is replaced as a whole and has no RecordVictory in these cases, so the screen
    // must also load without it.
    m_Lua.Run((std::string("TacticLevel = { Scene = ") + c.level + " } NewScene('TacticalEndVictory')").c_str());
    ASSERT_EQ(Try("GUIScene.TacticalEndVictory:Load()"), "ok") << c.level;
    EXPECT_EQ(Eval("Texts()"), c.texts) << c.level;
    ASSERT_EQ(Try("Click('Continue')"), "ok");
    EXPECT_EQ(Eval("Calls"), "OnOk;") << c.level;
  }
  ASSERT_EQ(Try("GUIScene.TacticalEndVictory:_OnCancel()"), "ok");
  // One OnOk comes from the last click on Continue and one from cancelling, since Calls was not
  // reset between them.
  EXPECT_EQ(Eval("Calls"), "OnOk;OnOk;");
  // Opening it records the victory.
  m_Lua.Run("recorded = 0 TacticLevel = { RecordVictory = function(self) recorded = recorded + 1 end } "
            "NewScene('TacticalEndVictory')");
  // This TacticLevel has no Scene, so recording the victory must not depend on the list of the
  // fallen.
  ASSERT_EQ(Try("GUIScene.TacticalEndVictory:Load()"), "ok");
  // One opening records exactly one victory; a second call would count the same battle twice.
  EXPECT_EQ(Eval("recorded"), "1");
}

TEST_F(TacticScreensContent, TheSpellBookOpensFromTheBattleWithNoSpellChosenAndCloses) {
  // The old choice is put in before NewScene, which does not touch it, so only Load can have
  // cleared it. The battle casts whatever SelectedSpell names when the book closes, so a leftover
  // would be cast unasked.
  m_Lua.Run("GUIScene.SpellBook.SelectedSpell = 'spOld' NewScene('SpellBook')");
  ASSERT_EQ(Try("GUIScene.SpellBook:Load({ Magic = 3, Scene = 'Tactic', CurIntelligence = 7, UnitName = 'Warrior' })"),
            "ok");
  EXPECT_EQ(Eval("type(GUIScene.SpellBook.SelectedSpell)"), "nil");
  EXPECT_NE(Eval("Texts()").find("Intelligence: 7"), std::string::npos);
  ASSERT_EQ(Try("GUIScene.SpellBook:_OnCancel()"), "ok");
  // Cancelling closes the book by the same OnOk as choosing does; the battle tells them apart by
  // SelectedSpell alone.
  EXPECT_EQ(Eval("Calls"), "OnOk;");
}

// The book names the caster as the player reads the unit: the battle's hero by his class's
// name, the world map's "Hero" by the class he is of.
TEST_F(TacticScreensContent, TheSpellBookNamesTheCasterAsThePlayerReadsIt) {
  const struct {
    // HeroClass is a global and stays defined for the cases after it. The last case thus runs
    // while it still returns Mage, and shows that a unit other than "Hero" keeps its own name.
    const char* setUp;
    const char* unitName;
    // Searched for within all the texts, so the rest of the book may change without breaking this
    // test.
    const char* line;
  } cases[] = {
      {"", "Valkyr", "Valkyrie - Magic: 0   Intelligence: 8"},
      {"", "Archer", "Archers - Magic: 0   Intelligence: 8"},
      {"function HeroClass() return 'Valkyr' end", "Hero", "Valkyrie - Magic: 0   Intelligence: 8"},
      {"function HeroClass() return 'Mage' end", "Hero", "Mage - Magic: 0   Intelligence: 8"},
      {"", "Shaman", "Shaman - Magic: 0   Intelligence: 8"},
  };
  for (const auto& c : cases) {
    m_Lua.Run(c.setUp);
    m_Lua.Run("NewScene('SpellBook')");
    ASSERT_EQ(Try(std::string("GUIScene.SpellBook:Load({ Magic = 0, Scene = 'Tactic', CurIntelligence = 8, UnitName = '") +
                  c.unitName + "' })"),
              "ok");
    EXPECT_NE(Eval("Texts()").find(c.line), std::string::npos) << c.line << " in " << Eval("Texts()");
  }
}

TEST_F(TacticScreensContent, TheSpellBookListsTheLearnedSpellsAndAClickOnOneThatCanBePaidChoosesIt) {
  // The real spell data is used: changing a name, school or price in Spells.lua can require a
  // change in the lines expected below.
  m_Lua.Run(ContentFile("Spells.lua").c_str());
  m_Lua.Run("NewScene('SpellBook') B = GUIScene.SpellBook");
  // An intelligence of 2 splits the list. Teleport costs 2 and can just be paid, while
  // Resurrection costs 4 and is listed without a link.
  ASSERT_EQ(Try("B:Load({ Magic = 3, Scene = 'Tactic', CurIntelligence = 2, UnitName = 'Mage' })"), "ok");
  const std::string texts = Eval("Texts()");
  for (const char* line : {"Mage - Magic: 3   Intelligence: 2", "Fire Strike (Fire, 1)", "Regeneration (Water, 1)",
                           "Resurrection (Water, 4)", "Mark (Air, 1)", "Teleport (Air, 2)", "Fire Rain (Fire, 1)"})
    EXPECT_NE(texts.find(line), std::string::npos) << line << " in " << texts;
  // Only the spells the caster can pay for answer a click.
  EXPECT_EQ(Eval("tostring(B.links.spA05_Teleport ~= nil) .. tostring(B.links.spW10_Resurrection ~= nil)"),
            "truefalse");
  // links is keyed by the spell's file name and holds the text that can be clicked. The handler
  // gets its owner, as on a real click.
  ASSERT_EQ(Try("local l = B.links.spF01_FireStrike l.onClick(l.owner)"), "ok");
  EXPECT_EQ(Eval("B.SelectedSpell"), "spF01_FireStrike");
  // Choosing closes the book at once, so SelectedSpell has to be set by the time the battle reads
  // it.
  EXPECT_EQ(Eval("Calls"), "OnOk;");

  // Opened again, the last choice is gone; Escape closes with none.
  m_Lua.Run("NewScene('SpellBook')");
  // Magic and UnitName are left out here, and the book must open without them.
  ASSERT_EQ(Try("B:Load({ Scene = 'Tactic', CurIntelligence = 9 })"), "ok");
  EXPECT_EQ(Eval("type(B.SelectedSpell)"), "nil");
  ASSERT_EQ(Try("B:_OnCancel()"), "ok");
  // Both results are joined into one string: "nil" for the type of the choice, then the recorded
  // "OnOk;".
  EXPECT_EQ(Eval("type(B.SelectedSpell) .. Calls"), "nilOnOk;");

  // From the world map the book only lists: nothing can be chosen there.
  m_Lua.Run("NewScene('SpellBook')");
  // Leaving out Scene marks the world map. Intelligence 5 would pay for every spell named above,
  // so the empty links come from the place and not from the price.
  ASSERT_EQ(Try("B:Load({ Magic = 5, CurIntelligence = 5 })"), "ok");
  EXPECT_EQ(Eval("next(B.links) == nil and 'none' or 'some'"), "none");
  EXPECT_NE(Eval("Texts()").find("Spells are cast in battle."), std::string::npos);
}

TEST_F(TacticScreensContent, HostileSpellBookDataIsSkippedAndTheBookStillOpens) {
  m_Lua.Run(ContentFile("Spells.lua").c_str());
  // Cost keeps the real price function, because some cases replace GetSpellIntelligence. Listed
  // turns each learned spell into name:cost:caption, so one string shows what was read and what
  // was skipped.
  m_Lua.Run("Cost = GetSpellIntelligence "
            "function Listed() local s = {} for _, e in ipairs(GUIScene.SpellBook.LearnedSpells()) do "
            "s[#s + 1] = e.name .. ':' .. e.cost .. ':' .. e.caption end return table.concat(s, ',') end");
  // Left open on purpose: a case may add fields and then closes four braces, for the entry, its
  // level, its school and Spell itself.
  const std::string one = "{ { { { NameFile = 'spF01_A', Learned = true";
  const struct {
    // An entry's place gives its level, and that is the price when nothing better is known. A in
    // the second list costs 2 if the price function fails, but 3 when spF01_A says Level = 3. A
    // NaN price becomes 0.
    std::string data;  // the chunk that sets Spell (and maybe GetSpellIntelligence)
    // An empty string means that nothing was accepted. An entry needs a non-empty text as NameFile
    // and Learned exactly true; 'yes' is not enough.
    const char* listed;
  } cases[] = {
      {"Spell = nil", ""},
      {"Spell = 5", ""},
      {"Spell = { 'fire', {}, { 7 }, { { 'x' } } }", ""},
      {"Spell = " + one + ", Caption = 'A' } } } }", "spF01_A:1:A"},
      {"Spell = { { { { Learned = true, Caption = 'no name' } } } }", ""},
      {"Spell = { { { { NameFile = 12, Learned = true } } } }", ""},
      {"Spell = { { { { NameFile = '', Learned = true } } } }", ""},
      {"Spell = { { { { NameFile = 'spF01_A', Learned = 'yes' } } } }", ""},
      {"Spell = { { { { NameFile = 'spF01_A' } } } }", ""},
      // A caption that is no text shows the name; rich text pieces are joined.
      {"Spell = " + one + ", Caption = { 5, {} }, Text = 9 } } } }", "spF01_A:1:spF01_A"},
      {"Spell = " + one + ", Caption = { 'Fi', 're', 3 } } } } }", "spF01_A:1:Fire"},
      // Places outside the book's 4 x 4 x 4 are not read.
      {"Spell = { [0] = { { { A } } }, { [5] = { { A } } }, { { [9] = A } } }", ""},
      // The price: the entry's Level through GetSpellIntelligence; its failures give the level.
      {"Spell = { { {}, { A } }, spF01_A = { Level = 3 } }", "spF01_A:3:spF01_A"},
      {"Spell = { { {}, { A } }, spF01_A = 'x' } GetSpellIntelligence = function() error('no') end", "spF01_A:2:spF01_A"},
      {"Spell = " + one + " } } } } GetSpellIntelligence = function() return 0/0 end", "spF01_A:0:spF01_A"},
      {"Spell = " + one + " } } } } GetSpellIntelligence = 'x'", "spF01_A:1:spF01_A"},
  };
  for (const auto& c : cases) {
    // The price function and A are restored first, so a case that replaced the function does not
    // affect the next one.
    m_Lua.Run(("GetSpellIntelligence = Cost A = { NameFile = 'spF01_A', Learned = true } " + c.data).c_str());
    EXPECT_EQ(Eval("Listed()"), c.listed) << c.data;
    m_Lua.Run("NewScene('SpellBook')");
    // 1/0 is infinity, an intelligence that no price exceeds; the book must cope with it like with
    // any number.
    EXPECT_EQ(Try("GUIScene.SpellBook:Load({ Scene = 'Tactic', CurIntelligence = 1/0 })"), "ok") << c.data;
    EXPECT_EQ(Try("GUIScene.SpellBook:Load({ Scene = 'Tactic', CurIntelligence = 'x', Magic = {}, UnitName = 5 })"),
              "ok")
        << c.data;
    EXPECT_EQ(Try("GUIScene.SpellBook:Load(nil)"), "ok") << c.data;
  }

  // A book of 64 spells shows the first ten.
  m_Lua.Run("GetSpellIntelligence = Cost Spell = {} for s = 1, 4 do Spell[s] = {} for l = 1, 4 do Spell[s][l] = {} "
            "for n = 1, 4 do Spell[s][l][n] = { NameFile = 'sp' .. s .. l .. n, Learned = true } end end end "
            "NewScene('SpellBook')");
  ASSERT_EQ(Try("GUIScene.SpellBook:Load({ Scene = 'Tactic', CurIntelligence = 9 })"), "ok");
  // 4 x 4 x 4 places, all learned. The list itself is not cut, only what the screen shows.
  EXPECT_EQ(Eval("#GUIScene.SpellBook.LearnedSpells()"), "64");
  // The links are counted with pairs because their keys are names, and the length operator does
  // not count those.
  EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(GUIScene.SpellBook.links) do n = n + 1 end return n end)()"),
            "10");
}
