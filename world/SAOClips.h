#pragma once
// The clips and states of a scripted animated object (a gate that opens, a bridge that
// breaks, a lift cabin): three clip sets read from the script table SAO[name].Animation
// and played into the figure's current-clip slot.
//
//   active      (the "Active" clips loop, Actived true)
//     -> Inactive() -> transition (the "Talk" clips once, talk mode 1, Actived false)
//     -> the transition clip ends -> inactive (the "Inactive" clips, talk mode 0, count + 1)
//   Active() returns to the active state from anywhere; Action() jumps to the inactive
//   clips without a transition.
//
// An empty set keeps the clip the slot holds (StackAnim); a transition without clips ends
// at once. The figure that owns the clips steps them once per fixed step (Step).
//
// Some names have a meaning of their own (no collide object, bindings kept, drawn into the
// water's reflection, no shadow): the static queries below answer them.
#include <memory>
#include <string>

#include "script/Table.h"

class CSimpleAnimation;
class StackAnim;

class SAOClips {
 public:
  enum E_TALK_MODE : int {
    TM_IDLE = 0,        // looping the active or the inactive clips
    TM_TRANSITION = 1,  // playing the transition once
  };

  // SAO[name], or a script error naming what is missing (the table SAO, the entry, its
  // Animation).
  static nScript::Table Describe(const std::string& name);

  // The three sets from SAO[name].Animation.Active / Talk / Inactive (a missing list counts
  // as empty), each clip with the effect effectName; the view distance and the enabled flag
  // from the entry. The active clips start at a random frame. Throws as Describe.
  SAOClips(const std::string& name, const std::string& effectName, CSimpleAnimation** slot);
  ~SAOClips() noexcept(false);
  SAOClips(const SAOClips&) = delete;
  SAOClips& operator=(const SAOClips&) = delete;

  // The active clips from a random frame; talk mode 0; Actived true.
  void Active();
  // The transition clips from their first frame; talk mode 1; Actived false; count 0.
  void Inactive();
  // The inactive clips from their first frame; talk mode 0.
  void Action();
  // Only sets the talk flag.
  void Talk() { m_bTalk = true; }
  bool Actived() const { return m_bActived; }

  // One fixed step: the current clip's own step, the current set moves on, and a finished
  // transition counts and hands over to the inactive clips.
  void Step();

  int GetTalkMode() const { return m_nTalkMode; }
  int GetInactiveCount() const { return m_nInactiveCount; }
  bool GetTalkFlag() const { return m_bTalk; }
  float GetViewDistance() const { return m_fViewDistance; }
  bool IsEnabled() const { return m_bEnabled; }
  StackAnim* GetActiveSet() const { return m_pActive.get(); }
  StackAnim* GetTransitionSet() const { return m_pTransition.get(); }
  StackAnim* GetInactiveSet() const { return m_pInactive.get(); }
  StackAnim* GetCurrentSet() const { return m_pCurrentSet; }

  // "saoMagicBarrier": joins the world level's overlay list instead of its collector.
  static bool IsOverlay(const std::string& name);
  // The barrier, the gates and the bridges: no collide object, and the Lua bindings stay in
  // game mode (moves keep writing back).
  static bool KeepsBindings(const std::string& name);
  // The ships: drawn into the water's reflection.
  static bool IsReflected(const std::string& name);
  // False for the lift cabins.
  static bool CastsShadow(const std::string& name);

 private:
  // The set becomes current and starts its next clip.
  void Play(StackAnim* set, bool randomStart);

  CSimpleAnimation** m_ppSlot;
  std::unique_ptr<StackAnim> m_pActive;
  std::unique_ptr<StackAnim> m_pTransition;
  std::unique_ptr<StackAnim> m_pInactive;
  StackAnim* m_pCurrentSet = nullptr;
  int m_nTalkMode = TM_IDLE;
  int m_nInactiveCount = 0;
  bool m_bActived = true;
  bool m_bTalk = false;
  bool m_bEnabled = false;
  float m_fViewDistance = 0.0f;
};
