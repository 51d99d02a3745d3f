#pragma once
// Spells that lie on troops, without a device: troops of creatures under banners (test flags),
// spell scripts in a mounted archive, and effect meshes the scripts see as the globals
// Mesh1 .. Mesh20 (program objects of the script class "SpellTestMesh"). The scripts write
// what ran into the global string Log.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FileSystemArchive.h"
#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "render/Camera.h"
#include "render/RenderObject3D.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"
#include "tactic/Standard.h"
#include "tactic/TroopSpellSupport.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/tactic/CreatureTestEnv.h"
#include "tests/tactic/StandardTestEnv.h"

class CSpellTestMesh : public CRenderObject3D, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CSpellTestMesh>* LuaMethods() {
    static const ST_LUA_METHOD<CSpellTestMesh> methods[] = {{nullptr, nullptr}};
    return methods;
  }
  CSpellTestMesh() : CRenderObject3D("SpellTestMesh") {}
  explicit CSpellTestMesh(nScript::TableGet& /*args*/) : CSpellTestMesh() {}
  void Push() override { CLuaClass<CSpellTestMesh>::Push(this); }
  void Render() override {}
};

class CTroopSpellTestEnv : public CCreatureTestEnv {
 public:
  static constexpr int MESHES = 20;

  // Scripts as {archive name (lower case, as the pak tool stores it), text}.
  explicit CTroopSpellTestEnv(std::initializer_list<std::pair<std::string, std::string>> scripts) {
    CArchiveFixture archive;
    archive.Add("standardactive.psp", PspText());
    for (const auto& [name, text] : scripts) archive.Add(name, text);
    m_Files.WriteArchive(0, archive.Build());
    m_Files.Mount();
    // Scripts are read through the archive directory.
    if (fs::FileSystemArchive::Instance() == nullptr) new fs::FileSystemArchive;
    CLuaClass<CSpellTestMesh>::Register("SpellTestMesh");
    // The troop's information tables hold its creatures.
    CLuaClass<CTacticCreature>::Register("TacticCreature");
    for (int i = 1; i <= MESHES; ++i) {
      m_Meshes.push_back(std::make_unique<CSpellTestMesh>());
      m_Meshes.back()->Push();
      lua_setglobal(m_Lua.L(), ("Mesh" + std::to_string(i)).c_str());
    }
    m_Lua.Run("Spell = {} SpellAct = {} Log = ''");
    s_pPlayerTroops = &m_PlayerTroops;
    nSpell::CTroopSpellSupport::s_testSeamPlayerTroops = [] { return *s_pPlayerTroops; };
  }
  ~CTroopSpellTestEnv() {
    nSpell::CTroopSpellSupport::s_testSeamPlayerTroops = &nSpell::CTroopSpellSupport::BattlePlayerTroops;
    s_pPlayerTroops = nullptr;
    // The spells on the troops go with them; the banners leave before the creatures.
    for (auto& side : m_Sides)
      for (int i = 0; i < side.second; ++i) {
        CTacticTroop& troop = side.first[static_cast<std::size_t>(i)];
        std::list<nSpell::iSpell*> spells;
        spells.swap(troop.m_spells);
        for (nSpell::iSpell* spell : spells) delete spell;
      }
    m_Standards.clear();
    KillSingleton<CCamera>();
  }

  // A troop of n creatures of the side under a banner; params overrides as a Lua table.
  CTacticTroop* BannerTroop(int side, int n, const std::string& overrides = "{}") {
    CTacticTroop* troop = Troop(side, n, overrides);
    for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
      GiveSets(troop->m_live[i]);
      troop->m_live[i]->SetCell(static_cast<int>(40 + 3 * i + 20 * m_Standards.size()));
    }
    m_Standards.push_back(std::make_unique<CStandard>(new CFlagTestMesh(120), troop, &m_pCurrent));
    if (side == 0) m_PlayerTroops.push_back(troop);
    return troop;
  }
  // Takes every live creature off the troop (it is wiped out).
  static void WipeOut(CTacticTroop* troop) {
    while (!troop->m_live.IsEmpty()) troop->RemoveCreature(static_cast<int>(troop->m_live.GetCount()) - 1);
  }
  static void NewTurn(int n = 1) {
    for (int i = 0; i < n; ++i) {
      nEvent::NullInfo info;
      g_evNewTurn.Raise(info);
    }
  }
  std::string Log() { return m_Lua.Eval("Log"); }
  CRenderObject3D* Mesh(int i) const { return m_Meshes[static_cast<std::size_t>(i - 1)].get(); }

  CTacticTroop* m_pCurrent = nullptr;
  CFileSystemEnv m_Files;
  std::vector<std::unique_ptr<CSpellTestMesh>> m_Meshes;
  std::vector<std::unique_ptr<CStandard>> m_Standards;
  std::vector<CTacticTroop*> m_PlayerTroops;
  static inline std::vector<CTacticTroop*>* s_pPlayerTroops = nullptr;
};
