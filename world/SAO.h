#pragma once
// A scripted animated object of the world map: a gate that opens, a bridge that breaks, a
// lift cabin, a ship, a magic barrier. It is an NPC in every other respect (named list in
// WorldNPC, talk radius, mouse, fades, the CNpc Lua methods) but plays the three clip sets of
// SAO[name].Animation instead of the NPC's two, and never shows the "!" sign:
//
//   active (the "Active" clips loop) --Inactive--> transition (the "Talk" clips once)
//   --clip ends--> inactive (the "Inactive" clips); Active returns from anywhere.
//
// Houses make them from their Lua list Saos: {name, {x, y, z}, rotation about y, effect,
// {scale x, y, z}}.
#include <list>
#include <memory>

#include "world/Npc.h"
#include "world/SAOClips.h"

class SAO : public CNpc {
 public:
  using ReflectionList = std::list<CReflRenderObject*>;

  // controls and reflection may be null; the ships join reflection.
  SAO(const nScript::Table& entry, C3DControlsManager* controls, ReflectionList* reflection,
      ScriptableRenderObject3D* parent);
  ~SAO() noexcept(false) override;

  SAOClips& GetClips() { return *m_pClips; }

  // The clips' step, the fade's count-down, and a finished transition hands over to the
  // inactive clips.
  void FixedUpdate() override;
  // Half the scaled diagonal of the first active clip's box.
  float GetRadius() override;
  // As the NPC's, with the scripted objects' panel.
  void ComposeWorld() override;
  void EditorSelect() override;

  void Talk() override;
  void Action() override;
  void Active(nScript::TableGet& args) override;
  void Inactive(nScript::TableGet& args) override;
  bool Actived(nScript::TableGet& args) override;

 private:
  // Talk mode follows the clips' state.
  void SyncTalkMode() { m_nTalkMode = m_pClips->GetTalkMode(); }

  std::unique_ptr<SAOClips> m_pClips;
  ReflectionList* m_pReflection = nullptr;
  bool m_bReflected = false;
};
