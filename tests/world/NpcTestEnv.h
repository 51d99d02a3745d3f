#pragma once
// Set-up shared by the NPC tests: a Lua state with the classes "CNpc" and "NPCList", the
// scripts' tables NPC and Dialog (Dialog:IsActive answers from the table Offers), a hero and
// a flat ground at height 7. NPCs are made from house entries and deleted by the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "render/iHeightMap.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeRenderHost.h"
#include "world/Hero.h"
#include "world/NPCCollector.h"
#include "world/NPCList.h"
#include "world/Npc.h"

class CNpcFlatGround : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return 7.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -10000.0f;
    maxX = maxZ = 10000.0f;
    return true;
  }
};

class CNpcTest : public testing::Test {
 protected:
  // The members' destructors may throw in principle; the NPCs are gone by TearDown.
  ~CNpcTest() noexcept override {}
  void SetUp() override {
    RegisterNpcClass();
    RegisterNPCListClass();
    m_Lua.Run(
        "NPC = {"
        "  Brenna = { ViewDistance = 5, Enabled = true, Animation = { Action = {}, Talk = {} } },"
        "  Miller = { ViewDistance = 120, Animation = { Action = {}, Talk = {} } },"
        "  saoLiftCabinUp = { ViewDistance = 1, Enabled = true, Animation = { Action = {}, Talk = {} } },"
        "  NoClips = { ViewDistance = 1, Enabled = true },"
        "}"
        "Offers = {}"
        "Dialog = { Asked = 0 }"
        "function Dialog:IsActive(name) self.Asked = self.Asked + 1 return Offers[name] == true end");
    iHeightMap::SetInstance(&m_Ground);
    m_pHero = std::make_unique<CHero>("Warrior");
  }
  void TearDown() override {
    m_Npcs.clear();
    KillSingleton<NPCCollector>();
    m_pHero.reset();
    iHeightMap::SetInstance(nullptr);
  }

  // An NPC of a house entry {name, {x, y, z}, rotation, ""}.
  CNpc* MakeNpc(const std::string& name, float x = 0.0f, float z = 0.0f) {
    m_Lua.Run(("npcEntry = {'" + name + "', {" + std::to_string(x) + ", 0, " + std::to_string(z) + "}, 0, ''}").c_str());
    m_Npcs.push_back(std::make_unique<CNpc>(nScript::Table("npcEntry"), nullptr, nullptr));
    return m_Npcs.back().get();
  }
  void PlaceHero(float x, float z) { m_pHero->m_vPosition = D3DXVECTOR3(x, 0.0f, z); }
  // The message of a chunk's error, empty when it ran through.
  std::string NpcErrorOf(const std::string& code) {
    m_Lua.Run(("ok, message = pcall(function() " + code + " end)").c_str());
    return m_Lua.Eval("tostring(ok)") == "true" ? std::string() : m_Lua.Eval("tostring(message)");
  }

  CFakeRenderHost m_RenderHost;
  CScriptEnv m_Lua;
  CNpcFlatGround m_Ground;
  std::unique_ptr<CHero> m_pHero;
  std::vector<std::unique_ptr<CNpc>> m_Npcs;
};
