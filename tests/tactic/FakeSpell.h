#pragma once
// A spell for the turn engine's tests: it records what the engine asks of it, accepts or
// refuses targets as told, and deletes itself in Cast as a one-shot Lua spell does (or stays,
// as a lasting spell that its troop keeps). The factory makes one for any name except
// "spBroken" (throws, as for a missing script) and "spNull" (answers null).
#include <functional>
#include <string>

#include "core/GameException.h"
#include "tactic/TacticAI.h"
#include "tactic/iSpell.h"

struct ST_FAKE_SPELL_LOG {
  int made = 0;
  int deleted = 0;
  int casts = 0;
  int creatureAsks = 0;
  CTacticCreature* asked = nullptr;
  bool acceptCreature = true;
  bool acceptPoint = true;
  bool deleteOnCast = true;
  nSpell::iSpell* last = nullptr;
  // Runs as the spell is cast (what the spell's script would see then).
  std::function<void()> onCast;
};

inline ST_FAKE_SPELL_LOG g_FakeSpellLog;

class CFakeSpell : public nSpell::iSpell {
 public:
  explicit CFakeSpell(const std::string& name) : iSpell(name, nScript::Table()) {
    ++g_FakeSpellLog.made;
    g_FakeSpellLog.last = this;
  }
  ~CFakeSpell() noexcept(false) override {
    ++g_FakeSpellLog.deleted;
    if (g_FakeSpellLog.last == this) g_FakeSpellLog.last = nullptr;
  }
  bool CanTargetCreature(CTacticCreature* creature) override {
    ++g_FakeSpellLog.creatureAsks;
    g_FakeSpellLog.asked = creature;
    return g_FakeSpellLog.acceptCreature;
  }
  bool CanTargetPoint(float /*x*/, float /*y*/, float /*z*/) override { return g_FakeSpellLog.acceptPoint; }
  void Cast() override {
    ++g_FakeSpellLog.casts;
    if (g_FakeSpellLog.onCast) g_FakeSpellLog.onCast();
    if (g_FakeSpellLog.deleteOnCast) delete this;
  }
  void Finish(nEvent::NullInfo& /*info*/) override {}
};

inline nSpell::iSpell* MakeFakeSpell(const std::string& name) {
  if (name == "spBroken") THROW_GAME_EXCEPTION("spBroken: no script");
  if (name == "spNull") return nullptr;
  return new CFakeSpell(name);
}

// Installs the factory for the test's lifetime and starts a fresh log.
class CFakeSpellScope {
 public:
  CFakeSpellScope() {
    g_FakeSpellLog = ST_FAKE_SPELL_LOG{};
    CTacticAI::s_testSeamCreateSpell = &MakeFakeSpell;
  }
  ~CFakeSpellScope() { CTacticAI::s_testSeamCreateSpell = &CTacticAI::CreateManagedSpell; }
  CFakeSpellScope(const CFakeSpellScope&) = delete;
  CFakeSpellScope& operator=(const CFakeSpellScope&) = delete;
};
