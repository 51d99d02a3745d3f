// The demo town as a player meets it: Captain Brenna stands by the smithy with a "!" over her
// head; the "Use" cursor shows over her only while the hero is near enough; a click walks the
// hero to her and the talk begins; Space goes through her greeting and key 1 takes the quest,
// after which the "!" is gone. The gate opens when the scripts say so, the houses block the
// way, and inside the town the scripts see the hero "in town" and the music changes. A quick
// save taken mid-quest keeps the quest; the pack defeated (set by the scripts until battles
// exist) finishes it. Every figure stands in the open, in sight of the gate; a message over
// the map goes after its time; the talks' lines stay within the talk's box; no butterfly
// rises over a talk with the town's people.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GlobalTimer.h"
#include "core/Scene.h"
#include "engine/Engine.h"
#include "gui/Cursor.h"
#include "gui/Message.h"
#include "gui/MessageManager.h"
#include "mesh/MeshObject3D.h"
#include "platform/EventInjection.h"
#include "render/Camera.h"
#include "render/StaticObjectManager.h"
#include "render/TextManager.h"
#include "script/Serializator.h"
#include "sound/MusicManager.h"
#include "terrain/Butterfly.h"
#include "terrain/Clock.h"
#include "terrain/GrassMap.h"
#include "tests/e2e/support/EngineHarness.h"
#include "tests/e2e/support/ScreenProjection.h"
#include "tests/e2e/support/WorldDriver.h"
#include "world/GizmoContourObject.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/SAO.h"
#include "world/SignOnNPC.h"
#include "world/Talker.h"
#include "world/TownsInfo.h"
#include "world/WorldLevel.h"

namespace {

constexpr int kTownWidth = 480;
constexpr int kTownHeight = 360;

ST_ENGINE_RUN TownRun() {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = kTownWidth;
  run.height = kTownHeight;
  return run;
}

bool TownPixel(const D3DXVECTOR3& p, int& x, int& y) {
  const CCamera* camera = CSingleton<CCamera>::Instance();
  return ProjectToPixel(p, camera->GetView() * camera->GetProjection(), kTownWidth, kTownHeight, 4, x, y);
}

// Whether the "!" shows: a yellow pixel about the place the sign hangs over the figure's head
// (the sign may reach over the screen's top edge).
bool TownSignShows(const std::vector<std::uint32_t>& screen, CNpc* npc) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const D3DXMATRIX at = SignOnNPC::SignWorld(identity, *npc->GetPosition(), npc->GetHeight());
  int cx = 0, cy = 0;
  if (!TownPixel(D3DXVECTOR3(at._41, at._42, at._43), cx, cy)) return false;
  for (int y = std::max(0, cy - 24); y <= std::min(kTownHeight - 1, cy + 12); ++y)
    for (int x = std::max(0, cx - 10); x <= std::min(kTownWidth - 1, cx + 10); ++x) {
      const std::uint32_t p = screen[static_cast<size_t>(y) * kTownWidth + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 170 && g > 110 && b < 90 && r > b + 100) return true;
    }
  return false;
}

// The town descriptions go before the script state their tables live in.
struct CTownsInfoGuard {
  ~CTownsInfoGuard() { KillSingleton<Towns::TownsInfo>(); }
};

// Where a point {x, y, z} given relative to a house stands in the world by the town
// descriptions: turned by the house's and the town's turn, onto the house's place in the town.
D3DXVECTOR3 TownHousePlace(const Towns::ST_TOWN_INFO& town, const Towns::ST_HOUSE_INFO& house,
                           const nScript::Table& at) {
  const D3DXVECTOR3 local(at.GetNumber(1, 0.0f), 0.0f, at.GetNumber(3, 0.0f));
  D3DXMATRIX houseTurn, townTurn, houseMove, townMove;
  D3DXMatrixRotationY(&houseTurn, D3DXToRadian(house.m_fRotY));
  D3DXMatrixTranslation(&houseMove, house.m_fX, 0.0f, house.m_fZ);
  D3DXMatrixRotationY(&townTurn, D3DXToRadian(town.m_fRotY));
  D3DXMatrixTranslation(&townMove, town.m_fX, 0.0f, town.m_fZ);
  const D3DXMATRIX world = houseTurn * houseMove * townTurn * townMove;
  D3DXVECTOR3 placed;
  D3DXVec3TransformCoord(&placed, &local, &world);
  return placed;
}

// The same for a house's entry {name, {x, y, z}, ...}.
D3DXVECTOR3 TownEntryPlace(const Towns::ST_TOWN_INFO& town, const Towns::ST_HOUSE_INFO& house,
                           const nScript::Table& entry) {
  return TownHousePlace(town, house, entry.GetTable(2));
}

// A building's ground plan: a corner and its two edges along the ground.
struct ST_TOWN_PLAN {
  D3DXVECTOR2 m_Corner, m_U, m_V;
};

// The plan of a placed object's model box (the box's lower corners 0, 2 and 1 as its world
// matrix puts them).
ST_TOWN_PLAN TownPlanOf(GizmoContourObject& object) {
  const D3DXVECTOR3* box = object.GetModel()->GetBoxCorners();
  D3DXVECTOR3 at[3];
  for (int i : {0, 1, 2}) D3DXVec3TransformCoord(&at[i], &box[i], &object.GetLocalWorld());
  return {D3DXVECTOR2(at[0].x, at[0].z), D3DXVECTOR2(at[2].x - at[0].x, at[2].z - at[0].z),
          D3DXVECTOR2(at[1].x - at[0].x, at[1].z - at[0].z)};
}

// Whether the ground point lies within the plan grown by margin on every side.
bool TownPlanHolds(const ST_TOWN_PLAN& plan, const D3DXVECTOR2& point, float margin) {
  const D3DXVECTOR2 d = point - plan.m_Corner;
  const float lu = D3DXVec2Length(&plan.m_U), lv = D3DXVec2Length(&plan.m_V);
  const float s = D3DXVec2Dot(&d, &plan.m_U) / lu, t = D3DXVec2Dot(&d, &plan.m_V) / lv;
  return s > -margin && s < lu + margin && t > -margin && t < lv + margin;
}

float TownDistanceXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Moves the cursor up the figure's middle until the level shows the "Use" cursor; the pixel
// where it did, or false.
bool TownFindUse(CEngineHarness& game, CNpc* npc, int& x, int& y) {
  const D3DXVECTOR3 foot = *npc->GetPosition();
  for (float up = 0.3f; up < npc->GetHeight(); up += 0.3f) {
    EXPECT_TRUE(TownPixel(foot + D3DXVECTOR3(0.0f, up, 0.0f), x, y)) << "the figure is off the screen";
    game.MoveCursorTo(x, y);
    game.RunFrames(1);
    if (game.Engine()->m_pCursor->GetState() == "Use") return true;
  }
  return false;
}

// The box of the white pixels the cursor's move from (x, y) to another place took away: where
// the cursor was drawn (the world stands still meanwhile).
bool TownCursorDrawnAt(CEngineHarness& game, int x, int y, int& left, int& top) {
  if (!game.MoveCursorTo(x, y) || !game.RunFrames(2)) return false;
  const std::vector<std::uint32_t> at = game.BackBuffer();
  if (!game.MoveCursorTo(x > kTownWidth / 2 ? 20 : kTownWidth - 40, y > kTownHeight / 2 ? 20 : kTownHeight - 80) ||
      !game.RunFrames(2))
    return false;
  const std::vector<std::uint32_t> away = game.BackBuffer();
  left = kTownWidth;
  top = kTownHeight;
  for (int py = 0; py < kTownHeight; ++py)
    for (int px = 0; px < kTownWidth; ++px) {
      const std::uint32_t p = at[static_cast<size_t>(py) * kTownWidth + px];
      if (p != away[static_cast<size_t>(py) * kTownWidth + px] && (p & 0xFFFFFF) == 0xFFFFFF) {
        left = std::min(left, px);
        top = std::min(top, py);
      }
    }
  return left < kTownWidth;
}

void TownClick(CEngineHarness& game, int x, int y) {
  InjectMouseButton(InjectedButton::Left, true, x, y);
  game.RunFrames(2);
  InjectMouseButton(InjectedButton::Left, false, x, y);
  game.RunFrames(2);
}

}  // namespace

TEST(WorldTown, TheCaptainsQuestFromTheSignToTheEnd) {
  CEngineHarness game(TownRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  // The cursor is drawn where it points (its picture's tip at the hot spot), also after the
  // map's effects have drawn.
  game.Engine()->m_pTimer->TogglePause();
  int left = 0, top = 0;
  ASSERT_TRUE(TownCursorDrawnAt(game, 300, 100, left, top)) << "no cursor drawn";
  EXPECT_NEAR(left, 300, 2);
  EXPECT_NEAR(top, 100, 2);
  game.Engine()->m_pTimer->TogglePause();
  // The cursor at a screen edge would turn the camera.
  ASSERT_TRUE(game.MoveCursorTo(kTownWidth / 2, kTownHeight / 3));
  CNpc* brenna = NPCCollector::Instance()->FindFirst("Brenna");
  ASSERT_NE(brenna, nullptr);
  const D3DXVECTOR3 at = *brenna->GetPosition();

  // The town descriptions read the table the level built the town from: Brenna stands where
  // her entry in the smithy puts her.
  const CTownsInfoGuard infoGuard;
  CSingleton<Towns::TownsInfo>::Instance()->Load();
  const Towns::ST_TOWN_INFO* riverford = CSingleton<Towns::TownsInfo>::Instance()->Find("Riverford");
  ASSERT_NE(riverford, nullptr);
  EXPECT_EQ(riverford->m_sContour, "TownContour");
  EXPECT_EQ(riverford->m_Houses.size(), 3u);
  const Towns::ST_HOUSE_INFO& smithy = riverford->m_Houses.at("Smithy");
  const nScript::Table brennaEntry = smithy.m_Npcs.GetTable(1);
  EXPECT_EQ(brennaEntry.GetString(1), "Brenna");
  EXPECT_LT(TownDistanceXZ(TownEntryPlace(*riverford, smithy, brennaEntry), at), 0.01f);

  const float reach = brenna->GetTalkRadius() + CNpc::PICK_MARGIN;

  // The hero comes from the square's side, south of her, facing north (the camera behind him).
  const auto placeHero = [&](float away) {
    game.LuaRun("WorldHero:SetPos(" + std::to_string(at.x) + ", " + std::to_string(at.z - away) + ", 180)");
    return game.RunFrames(30);
  };
  // Near enough to react but beyond her talk radius: the "Use" cursor over her.
  ASSERT_TRUE(placeHero(reach - 15.0f));
  int x = 0, y = 0;
  ASSERT_TRUE(TownFindUse(game, brenna, x, y)) << "no Use cursor over Brenna";
  // Too far: the cursor stays as it is over her.
  ASSERT_TRUE(placeHero(reach + 30.0f));
  int farX = 0, farY = 0;
  EXPECT_FALSE(TownFindUse(game, brenna, farX, farY)) << "the Use cursor beyond her reach";

  // A few steps beyond her talk radius: the "!" over her head; the click walks the hero to
  // her talk radius and the talk begins.
  ASSERT_TRUE(placeHero(brenna->GetTalkRadius() + 8.0f));
  EXPECT_TRUE(TownSignShows(game.BackBuffer(), brenna)) << "no sign over Brenna";
  ASSERT_TRUE(TownFindUse(game, brenna, x, y));
  const D3DXVECTOR3 from = CHero::Instance()->m_vPosition;
  TownClick(game, x, y);
  CTalker* talker = CTalker::Get();
  // The walk up to her: nobody looks at its pictures, its turns run undrawn.
  ASSERT_TRUE(game.RunUndrawnUntil([&] { return talker->IsBusy(); }, 300)) << "the talk did not begin";
  EXPECT_LT(TownDistanceXZ(CHero::Instance()->m_vPosition, at), TownDistanceXZ(from, at) - 5.0f) << "no walk";
  EXPECT_LE(TownDistanceXZ(CHero::Instance()->m_vPosition, at), brenna->GetTalkRadius() + 2.0f);

  // Space through the greeting, 1 takes the quest, Space ends the talk; the "!" goes.
  ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60));
  for (int line = 0; line < 4 && talker->GetState() != CTalker::TS_CHOICE; ++line) game.PressKey("Space");
  ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_CHOICE; }, 30)) << "no answers offered";
  game.PressKey("1");
  ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60));
  game.PressKey("Space");
  ASSERT_TRUE(game.RunUntil([&] { return !talker->IsBusy(); }, 60)) << "the talk did not end";
  EXPECT_EQ(game.LuaString("tostring(QuestLog.IsAccepted('WolvesOfTheForest'))"), "true");
  ASSERT_TRUE(game.RunFrames(4));
  EXPECT_FALSE(TownSignShows(game.BackBuffer(), brenna)) << "the sign stayed after the quest was taken";

  // The gate opens: the transition, then the inactive clips.
  auto* gate = dynamic_cast<SAO*>(NPCCollector::Instance()->FindFirst("saoTownGate"));
  ASSERT_NE(gate, nullptr);
  game.LuaRun("WorldNPC.saoTownGate:Inactive()");
  EXPECT_EQ(game.LuaString("tostring(WorldNPC.saoTownGate:Actived())"), "false");
  ASSERT_TRUE(game.RunUndrawnUntil([&] { return gate->GetClips().GetInactiveCount() == 1; }, 300))
      << "the gate did not open";
  EXPECT_FALSE(gate->IsTalking());

  // Inside the town: the scripts see the hero "in town", the music follows.
  game.LuaRun("WorldHero:SetPos(-496, 166, 0)");
  ASSERT_TRUE(game.RunFrames(4));
  EXPECT_EQ(game.LuaString("table.concat({WorldHero:GetPos()}, ' ')"), "10000 10000");
  EXPECT_EQ(NSound::MusicManager::Instance()->GetState(), "InTown");

  // A house blocks the way: walking north at the guardhouse's south wall keeps the hero out.
  const float wallZ = 152.0f;
  game.LuaRun("WorldHero:SetPos(-500, " + std::to_string(wallZ - 14.0f) + ", 180)");
  ASSERT_TRUE(game.RunFrames(4));
  InjectKey("W", true);
  ASSERT_TRUE(game.RunFrames(60));
  InjectKey("W", false);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_LT(CHero::Instance()->m_vPosition.z, wallZ - 3.0f) << "the hero walked into the guardhouse";

  // A quick save mid-quest, the quest finished, the save loaded: taken, not finished.
  game.LuaRun("Serialize.curContinent = WorldLevel.curContinent");
  game.PressKey("F5");
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_TRUE(std::filesystem::exists(Serializator::SavePath("game0")));
  game.LuaRun("Quest.WolvesOfTheForest.PackDefeated = true");
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(game.LuaString("tostring(QuestLog.IsFinished('WolvesOfTheForest'))"), "true");
  game.PressKey("F8");
  ASSERT_TRUE(game.RunUntil([&] { return game.WorldLevelIsCurrent(); }, 20));
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(game.LuaString("tostring(QuestLog.IsAccepted('WolvesOfTheForest'))"), "true");
  EXPECT_EQ(game.LuaString("tostring(QuestLog.IsFinished('WolvesOfTheForest'))"), "false");
  EXPECT_NE(NPCCollector::Instance()->FindFirst("Brenna"), nullptr) << "the town went with the load";
}

TEST(WorldTown, EveryFigureStandsInTheOpenInSightOfTheGate) {
  CEngineHarness game(TownRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  // The buildings' plans (the banner's pole is left out: it hides nobody).
  std::vector<ST_TOWN_PLAN> plans;
  for (CRenderObject3D* object : CEngine::GetWorldLevel()->m_pStaticObjects->GetCells().GetAllObjects()) {
    auto* scenery = dynamic_cast<GizmoContourObject*>(object);
    if (scenery == nullptr || scenery->GetModel() == nullptr) continue;
    const ST_TOWN_PLAN plan = TownPlanOf(*scenery);
    if (std::fabs(plan.m_U.x * plan.m_V.y - plan.m_U.y * plan.m_V.x) > 10.0f) plans.push_back(plan);
  }
  ASSERT_EQ(plans.size(), 4u) << "the smithy, the mill and its shed, the guardhouse";

  // Every figure: the people and scripted objects as placed, the animated ones by their
  // entries (about a person's size around their place).
  struct ST_FIGURE {
    std::string m_sName;
    D3DXVECTOR2 m_At;
    float m_fRadius;
  };
  std::vector<ST_FIGURE> figures;
  const auto addPlaced = [&](const std::string& name) {
    CNpc* npc = NPCCollector::Instance()->FindFirst(name);
    ASSERT_NE(npc, nullptr) << name;
    figures.push_back({name, D3DXVECTOR2(npc->GetPosition()->x, npc->GetPosition()->z), npc->GetRadius()});
  };
  addPlaced("saoTownGate");
  const CTownsInfoGuard infoGuard;
  CSingleton<Towns::TownsInfo>::Instance()->Load();
  const Towns::ST_TOWN_INFO* riverford = CSingleton<Towns::TownsInfo>::Instance()->Find("Riverford");
  ASSERT_NE(riverford, nullptr);
  for (const auto& [houseName, house] : riverford->m_Houses) {
    for (int i = 1; !house.m_Npcs.IsEmpty() && house.m_Npcs.GetType(i) == LUA_TTABLE; ++i)
      addPlaced(house.m_Npcs.GetTable(i).GetString(1));
    for (int i = 1; !house.m_Skms.IsEmpty() && house.m_Skms.GetType(i) == LUA_TTABLE; ++i) {
      const D3DXVECTOR3 at = TownHousePlace(*riverford, house, house.m_Skms.GetTable(i).GetTable("Pos"));
      figures.push_back({houseName + " figure " + std::to_string(i), D3DXVECTOR2(at.x, at.z), 1.5f});
    }
  }
  ASSERT_EQ(figures.size(), 5u) << "two people, the gate, the smith and the dog";

  CNpc* gate = NPCCollector::Instance()->FindFirst("saoTownGate");
  ASSERT_NE(gate, nullptr);
  const D3DXVECTOR2 fromGate(gate->GetPosition()->x, gate->GetPosition()->z);
  for (const ST_FIGURE& figure : figures) {
    for (const ST_TOWN_PLAN& plan : plans) {
      EXPECT_FALSE(TownPlanHolds(plan, figure.m_At, figure.m_fRadius)) << figure.m_sName << " stands in a building";
      // Seen from the gate: no building stands across the way to the figure.
      if (figure.m_sName == "saoTownGate") continue;
      bool hidden = false;
      for (float t = 0.0f; t <= 1.0f && !hidden; t += 0.01f)
        hidden = TownPlanHolds(plan, fromGate + (figure.m_At - fromGate) * t, 0.0f);
      EXPECT_FALSE(hidden) << figure.m_sName << " stands behind a building, seen from the gate";
    }
  }
}

// A message over the world map (the town's "army waits at the gate" is one, shown once a run;
// the scripts' are others) goes after its time, wherever the hero walks meanwhile.
TEST(WorldTown, AMessageOverTheMapGoesAfterItsTime) {
  CEngineHarness game(TownRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  const std::string text = "The road east is open again.";
  const auto shown = [&] {
    const CMessageManager* messages = CSingleton<CMessageManager>::m_instance;
    if (messages == nullptr) return false;
    for (CMessage* message : messages->m_Messages)
      if (message->GetString()->GetText() == text && message->IsVisible()) return true;
    return false;
  };
  game.LuaRun("Message:new('" + text + "')");
  ASSERT_TRUE(game.RunUntil(shown, 30)) << "no message";
  game.LuaRun("WorldHero:SetPos(-500, 100, 180)");
  // About two seconds visible and half a second fading, whose pictures nobody looks at.
  EXPECT_TRUE(game.RunUndrawnUntil([&] { return !shown(); }, 600)) << "the message stayed";
}

// Every line of the demo's talks, at 1024 x 768, within the talk's box: from the text's left
// edge to the screen's right edge less the margin (in the 800 x 600 units of the lines).
TEST(WorldTown, EveryLineOfTheTalksFitsTheTalksBox) {
  ST_ENGINE_RUN run = WorldRunHeroStanding();
  run.width = 1024;
  run.height = 768;
  CEngineHarness game(run);
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  CTalker* talker = CTalker::Get();
  ASSERT_NE(talker, nullptr);
  int checked = 0;
  const auto linesFit = [&] {
    for (const auto& line : talker->GetLines()) {
      const float right = line->m_vPosition.x + line->GetWidthUnits() * line->GetSize().x;
      EXPECT_LE(right, 800.0f - CTalker::PICTURE_MARGIN) << "runs off the box: " << line->GetText();
      ++checked;
    }
  };
  // Each talk to its end, the first answer taken at each choice: a press only where the talk
  // waits for one (a line, or the answers), none while an answer's key choice plays out or the
  // letterbox opens or closes. Every press is taken at once, so the presses are the talk's
  // lines and choices, no more.
  const auto firstLine = [&] { return talker->GetLines().empty() ? std::string() : talker->GetLines()[0]->GetText(); };
  const auto waitsForPlayer = [&] {
    return !talker->IsBusy() || talker->GetState() == CTalker::TS_SPEECH || talker->GetState() == CTalker::TS_CHOICE;
  };
  const auto talk = [&](const std::string& who, int presses) {
    SCOPED_TRACE(who);
    game.LuaRun("Dialog:Begin('" + who + "')");
    ASSERT_TRUE(game.RunUntil([&] { return talker->GetState() == CTalker::TS_SPEECH; }, 60));
    int pressed = 0;
    for (; pressed <= presses; ++pressed) {
      ASSERT_TRUE(game.RunUntil(waitsForPlayer, 120)) << "the talk waits in state " << talker->GetState();
      if (!talker->IsBusy()) break;
      linesFit();
      const int state = talker->GetState();
      const std::string line = firstLine();
      ASSERT_TRUE(game.PressKey(state == CTalker::TS_CHOICE ? "1" : "Space"));
      EXPECT_TRUE(talker->GetState() != state || firstLine() != line)
          << "a press was lost at \"" << line << "\" (state " << state << ")";
    }
    EXPECT_EQ(pressed, presses);
    ASSERT_TRUE(game.RunUntil([&] { return !talker->IsBusy(); }, 120)) << "the talk did not end";
  };
  talk("Brenna", 6);  // four lines, the answer that takes the quest, the farewell
  talk("Brenna", 1);  // the pack still hunts
  game.LuaRun("Quest.WolvesOfTheForest.PackDefeated = true");
  ASSERT_TRUE(game.RunFrames(2));
  talk("Brenna", 2);  // the pack reported broken
  talk("Miller", 1);  // anyone else
  EXPECT_GE(checked, 10);
}

// A butterfly released while the hero talks would be drawn after the talk's texts (the scene
// draws in the order its objects came, and the texts came back at the talk's start): by day
// none rises while he talks to the town's people, for the ground about them is bare of grass.
TEST(WorldTown, NoButterflyRisesOverTheTalkWithTheTownsPeople) {
  CEngineHarness game(TownRun());
  game.Start();
  ASSERT_TRUE(game.RunFrames(6));
  ASSERT_TRUE(game.WorldLevelIsCurrent());
  game.LuaRun("Clock_SetCoefTime(0)");
  CClock::m_instance->SetTime(12, 0, 0, 0);
  game.LuaRun("Clock_AddMin(0)");
  CNpc* npc = NPCCollector::Instance()->FindFirst("Brenna");
  ASSERT_NE(npc, nullptr);
  const D3DXVECTOR3 at = *npc->GetPosition();
  // No grass anywhere the hero may stand to talk to the town's people.
  const CGrassMap* grass = CSingleton<CGrassMap>::m_instance;
  ASSERT_NE(grass, nullptr);
  for (const char* person : {"Brenna", "Miller"}) {
    CNpc* other = NPCCollector::Instance()->FindFirst(person);
    ASSERT_NE(other, nullptr);
    const D3DXVECTOR3 p = *other->GetPosition();
    const float reach = other->GetTalkRadius() + 2.0f;
    for (float r = 0.0f; r <= reach; r += 1.0f)
      for (int a = 0; a < 16; ++a)
        EXPECT_FALSE(grass->IsGrassAt(p.x + r * std::cos(a * 0.3927f), p.z + r * std::sin(a * 0.3927f)))
            << "grass " << r << " units from " << person;
  }
  game.LuaRun("WorldHero:SetPos(" + std::to_string(at.x) + ", " + std::to_string(at.z - 30.0f) + ", 180)");
  ASSERT_TRUE(game.RunFrames(10));
  CWorldDriver world(game);
  world.BeginTalkWith(npc);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  // Each update draws a lottery of one in a hundred: 600 updates on grass release some.
  const CTalker* talker = CTalker::Get();
  const CScene* level = game.Engine()->GetCurrentScene();
  int talking = 0, overTheText = 0;
  game.RunUndrawnUntil(
      [&] {
        bool textsSeen = false;
        for (const CUpdateObject* object : level->GetObjects()) {
          textsSeen = textsSeen || dynamic_cast<const CTextManager*>(object) != nullptr;
          overTheText += textsSeen && dynamic_cast<const CButterfly*>(object) != nullptr;
        }
        return !talker->IsBusy() || ++talking >= 600;
      },
      700);
  EXPECT_GE(talking, 600) << "the talk ended by itself";
  EXPECT_EQ(overTheText, 0) << "butterflies rose while the hero talked at " << CHero::Instance()->m_vPosition.x << ", "
                            << CHero::Instance()->m_vPosition.z;
}
