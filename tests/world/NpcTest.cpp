// The NPCs: the mouse's reach, the fade of Disable, the Lua position methods, the lists of one
// name (first member, empty lists, members that die), the offer of a talk (and the world
// level's cursor over it) and the failures of a missing NPC entry.
#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"
#include "tests/world/NpcTestEnv.h"
#include "world/NpcControl.h"
#include "world/SignOnNPC.h"
#include "world/WorldLevel.h"

TEST(NpcReachTest, TheMouseReachesWithinTheTalkRadiusPlusFifty) {
  const struct {
    float distance;
    float radius;
    bool reached;
  } cases[] = {
      {60.0f, 5.0f, false}, {50.0f, 5.0f, true}, {55.0f, 5.0f, true},  // on the edge
      {50.0f, 0.0f, true},  {50.5f, 0.0f, false}, {169.0f, 120.0f, true}, {171.0f, 120.0f, false},
  };
  for (const auto& c : cases) {
    // Along z, with a height difference that does not count.
    const D3DXVECTOR3 npc(100.0f, 0.0f, 100.0f);
    const D3DXVECTOR3 hero(npc.x, 40.0f, npc.z - c.distance);
    EXPECT_EQ(CNpc::IsWithinReach(hero, npc, c.radius), c.reached) << c.distance << " r " << c.radius;
  }
}

TEST(NpcReachTest, OnlyTheLiftCabinsCastNoShadow) {
  EXPECT_FALSE(CNpc::NameCastsShadow("saoLiftCabinUp"));
  EXPECT_FALSE(CNpc::NameCastsShadow("saoLiftCabinDown"));
  EXPECT_TRUE(CNpc::NameCastsShadow("saoLiftCabin"));
  EXPECT_TRUE(CNpc::NameCastsShadow("Brenna"));
}

TEST_F(CNpcTest, AHouseEntryPlacesTheNpcAndReadsItsEntry) {
  CNpc* brenna = MakeNpc("Brenna", 10.0f, 20.0f);
  EXPECT_EQ(brenna->GetNpcName(), "Brenna");
  EXPECT_EQ(brenna->GetTalkRadius(), 5.0f);
  EXPECT_TRUE(brenna->Enabled());
  EXPECT_TRUE(brenna->CastsShadow());
  EXPECT_EQ(brenna->m_vScale, D3DXVECTOR3(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(brenna->GetCurrentClip(), nullptr) << "an empty clip list draws nothing";
  EXPECT_FALSE(MakeNpc("Miller")->Enabled()) << "no Enabled: starts disabled";
  EXPECT_FALSE(MakeNpc("saoLiftCabinUp")->CastsShadow());
  // Steps and draws of a figure without clips do nothing harmful.
  brenna->FixedUpdate();
  brenna->Update(33.3f);
  brenna->Render();
}

TEST_F(CNpcTest, AMissingEntryIsAScriptErrorNamingItAndLeavesNoListEntry) {
  const struct {
    const char* name;
    const char* mention;
  } cases[] = {{"Nobody", "Nobody"}, {"NoClips", "Animation"}};
  for (const auto& c : cases) {
    m_Lua.Run((std::string("npcEntry = {'") + c.name + "', {0, 0, 0}, 0, ''}").c_str());
    try {
      CNpc npc(nScript::Table("npcEntry"), nullptr, nullptr);
      ADD_FAILURE() << c.name << " was made";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
    }
    EXPECT_EQ(NPCCollector::Instance()->FindFirst(c.name), nullptr) << c.name;
  }
}

TEST_F(CNpcTest, DisableFadesOverItsStepsAtLeastOne) {
  const struct {
    const char* argument;
    unsigned steps;
  } cases[] = {{"", 100}, {"3", 3}, {"2.7", 2}, {"0", 1}, {"-5", 1}, {"0.5", 1}, {"'slow'", 100}};
  for (const auto& c : cases) {
    m_Npcs.clear();
    KillSingleton<NPCCollector>();
    CNpc* npc = MakeNpc("Brenna");
    m_Lua.Run((std::string("WorldNPC.Brenna:Disable(") + c.argument + ")").c_str());
    EXPECT_EQ(m_Lua.Eval("tostring(WorldNPC.Brenna:Enabled())"), "false") << c.argument;
    EXPECT_EQ(npc->GetFadeStepsLeft(), c.steps) << c.argument;
    for (unsigned i = 1; i < c.steps; ++i) npc->FixedUpdate();
    npc->Update(33.3f);
    EXPECT_TRUE(npc->IsFading()) << c.argument << ": one step is left";
    npc->FixedUpdate();
    EXPECT_FALSE(npc->IsFading()) << c.argument;
    npc->Update(33.3f);
    EXPECT_FALSE(npc->Enabled()) << c.argument;
    npc->Enable();
    EXPECT_TRUE(npc->Enabled()) << c.argument;
  }
}

TEST_F(CNpcTest, FadeFactorFallsFromOpaqueInTheAlphaByte) {
  CNpc* npc = MakeNpc("Brenna");
  npc->Disable(4.0f);
  EXPECT_EQ(npc->GetFadeFactor(), 255u << 24);
  npc->FixedUpdate();
  EXPECT_EQ(npc->GetFadeFactor(), 191u << 24);  // 63.75 x 3
}

TEST_F(CNpcTest, SetPosOnTheGroundOrAtAHeightAndGetPosGivesXZY) {
  MakeNpc("Brenna");
  const struct {
    const char* call;
    const char* position;
  } cases[] = {
      {"SetPos(10, 20)", "10 20 7"},
      {"SetPos(10, 20, 3)", "10 20 3"},
      {"SetPos(-4, 6, 'high')", "-4 6 7"},  // a y that is not a number: on the ground
  };
  for (const auto& c : cases) {
    m_Lua.Run((std::string("WorldNPC.Brenna:") + c.call).c_str());
    EXPECT_EQ(m_Lua.Eval("table.concat({WorldNPC.Brenna:GetPos()}, ' ')"), c.position) << c.call;
  }
  m_Lua.Run("WorldNPC.Brenna:SetRotY(135)");
  EXPECT_EQ(m_Lua.Eval("WorldNPC.Brenna:GetRotY()"), "135");
  for (const char* call : {"SetPos(0/0, 1)", "SetPos(1, 2, 0/0)", "SetPos(1, 2, 1/0)", "SetPos(1, 2, -1/0)"}) {
    const std::string error = NpcErrorOf(std::string("WorldNPC.Brenna:") + call);
    EXPECT_NE(error.find("CNpc:SetPos - argument"), std::string::npos) << call << ": " << error;
  }
  EXPECT_EQ(m_Lua.Eval("table.concat({WorldNPC.Brenna:GetPos()}, ' ')"), "-4 6 7") << "a refused call moved the NPC";
}

// The world level's "NpcCursor" entry takes a 3D control: an NPC's that offers a dialog shows
// "Use"; one that offers none, another control or none at all change nothing.
TEST_F(CNpcTest, TheLevelsNpcCursorEntryShowsUseOverAnNpcOfferingADialog) {
  struct CPlainControl : C3DControl {
    D3DXVECTOR3 GetPosition() override { return D3DXVECTOR3(0, 0, 0); }
  } plain;
  CNpc* npc = MakeNpc("Brenna");
  lua_pushnil(m_Lua.L());
  nScript::TableGet args("test", 0, false);
  CWorldLevel level(args);
  const int entry = CWorldLevel::CallBackIndex("NpcCursor");
  const struct {
    bool offers;
    C3DControl* control;
    const char* state;
  } cases[] = {{false, npc->GetControl(), "Default"}, {true, &plain, "Default"}, {true, nullptr, "Default"},
               {true, npc->GetControl(), "Use"}};
  for (const auto& c : cases) {
    m_Lua.Run(c.offers ? "Offers.Brenna = true" : "Offers.Brenna = false");
    level.OnCallBack(CWorldLevel::CallBackIndex("CursorDefault"), nullptr);
    EXPECT_EQ(level.OnCallBack(entry, c.control), 0);
    EXPECT_EQ(level.GetCursorState(), c.state) << c.offers << " " << (c.control == &plain);
  }
}

TEST_F(CNpcTest, OneNameOneListFirstMemberAnswers) {
  CNpc* first = MakeNpc("Miller", 1.0f, 2.0f);
  CNpc* second = MakeNpc("Miller", 30.0f, 40.0f);
  EXPECT_EQ(NPCCollector::Instance()->FindFirst("Miller"), first);
  m_Lua.Run("WorldNPC.Miller:Enable()");
  EXPECT_TRUE(first->Enabled());
  EXPECT_TRUE(second->Enabled());
  EXPECT_EQ(m_Lua.Eval("table.concat({WorldNPC.Miller:GetPos()}, ' ')"), "1 2 0");
  m_Lua.Run("WorldNPC.Miller:Talk()");
  EXPECT_TRUE(first->IsTalking());
  EXPECT_FALSE(second->IsTalking());
  EXPECT_EQ(m_Lua.Eval("tostring(WorldNPC.Miller:Actived())"), "true");

  // The first dies: the list forgets it and the second answers.
  m_Npcs.erase(m_Npcs.begin());
  EXPECT_EQ(m_Lua.Eval("table.concat({WorldNPC.Miller:GetPos()}, ' ')"), "30 40 0");
  m_Npcs.clear();
  EXPECT_EQ(NPCCollector::Instance()->FindFirst("Miller"), nullptr);
  EXPECT_EQ(NpcErrorOf("WorldNPC.Miller:Disable(0) WorldNPC.Miller:Talk()"), "") << "an emptied list does nothing";
  EXPECT_EQ(m_Lua.Eval("tostring((WorldNPC.Miller:GetPos()))"), "nil");
}

TEST_F(CNpcTest, AnEmptyListDoesNothingAndAnswersNil) {
  m_Lua.Run("empty = NPCList:new()");
  for (const char* method : {"Enable", "Disable", "Active", "Inactive", "SetPos", "SetRotY", "Action", "Talk"})
    EXPECT_EQ(NpcErrorOf(std::string("empty:") + method + "(1, 2)"), "") << method;
  for (const char* query : {"GetPos", "GetRotY", "Enabled", "Actived"})
    EXPECT_EQ(m_Lua.Eval(std::string("tostring((empty:") + query + "()))"), "nil") << query;
  EXPECT_EQ(NpcErrorOf("empty:delete()"), "");
}

TEST_F(CNpcTest, ScriptMadeNpcHasNoClipsAndSurvivesItsMethods) {
  EXPECT_EQ(NpcErrorOf("lonely = CNpc:new() lonely:Talk() lonely:Action() lonely:Disable(0) lonely:CheckActive()"),
            "");
  EXPECT_EQ(m_Lua.Eval("tostring(lonely:Enabled())"), "false");
  EXPECT_EQ(NpcErrorOf("lonely:delete()"), "");
}

TEST_F(CNpcTest, TheOfferFollowsDialogIsActiveForTheName) {
  CNpc* brenna = MakeNpc("Brenna");
  EXPECT_FALSE(brenna->HasDialog());
  m_Lua.Run("Offers.Brenna = true");
  EXPECT_TRUE(brenna->IsActive());
  EXPECT_FALSE(brenna->HasDialog()) << "kept until asked again";
  brenna->Push();
  lua_setglobal(m_Lua.L(), "brenna");
  m_Lua.Run("brenna:CheckActive()");
  EXPECT_TRUE(brenna->HasDialog());
  // Without Dialog.IsActive nobody offers a talk.
  m_Lua.Run("Dialog.IsActive = nil");
  EXPECT_FALSE(brenna->IsActive());
  m_Lua.Run("Dialog = nil");
  EXPECT_FALSE(brenna->IsActive());
  EXPECT_EQ(lua_gettop(m_Lua.L()), 0) << "the stack is left as found";
}

TEST_F(CNpcTest, ClickOverAndOutGoOutOnTheEvents) {
  CNpc* brenna = MakeNpc("Brenna");
  struct CNpcEventCounter {
    int count = 0;
    CNpc* last = nullptr;
    void On(evNPCInfo& info) {
      ++count;
      last = info.m_pNpc;
    }
  } click, over, out;
  CNpc::s_ClickEvent.Subscribe(&click, &CNpcEventCounter::On);
  CNpc::s_OverEvent.Subscribe(&over, &CNpcEventCounter::On);
  CNpc::s_OutEvent.Subscribe(&out, &CNpcEventCounter::On);
  brenna->OnClick();
  brenna->OnMouseOver();
  brenna->OnMouseOver();
  brenna->OnMouseOut();
  CNpc::s_ClickEvent.RemoveListener(&click, &CNpcEventCounter::On);
  CNpc::s_OverEvent.RemoveListener(&over, &CNpcEventCounter::On);
  CNpc::s_OutEvent.RemoveListener(&out, &CNpcEventCounter::On);
  EXPECT_EQ(click.count, 1);
  EXPECT_EQ(over.count, 2);
  EXPECT_EQ(out.count, 1);
  EXPECT_EQ(click.last, brenna);
}

TEST(NpcSignTest, TheSignStandsTwiceTheFigureHeightAndAHalfAboveItsFeet) {
  D3DXMATRIX billboard;
  D3DXMatrixRotationY(&billboard, 0.7f);
  const struct {
    D3DXVECTOR3 feet;
    float height;
    float y;
  } cases[] = {{D3DXVECTOR3(10.0f, 2.0f, -4.0f), 1.5f, 5.5f}, {D3DXVECTOR3(0.0f, -3.0f, 0.0f), 0.0f, -2.5f}};
  for (const auto& c : cases) {
    const D3DXMATRIX world = SignOnNPC::SignWorld(billboard, c.feet, c.height);
    EXPECT_FLOAT_EQ(world._41, c.feet.x);
    EXPECT_FLOAT_EQ(world._42, c.y);
    EXPECT_FLOAT_EQ(world._43, c.feet.z);
    EXPECT_FLOAT_EQ(world._11, billboard._11) << "turned like the camera";
    EXPECT_FLOAT_EQ(world._13, billboard._13);
  }
}
