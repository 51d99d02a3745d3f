#pragma once
// A person standing in a house of the world map: an animated figure idling through a random
// sequence of its "Action" clips, switching to its "Talk" clips while the player talks with
// it, showing a "!" over its head while the scripts have a talk for it (the Lua function
// Dialog:IsActive(name)), fading out and back in on the scripts' command, and reacting to the
// mouse only while the hero stands within its talk radius + 50. Mouse events go out on three
// global events that the world level listens to (it walks the hero there and starts the talk).
//
// Houses make NPCs from their Lua entries {name, {x, y, z}, rotation about y, effect}; the
// figure's clips, talk radius and first visibility come from NPC[name]. Every NPC joins the
// NPC list of its name (NPCCollector, Lua global WorldNPC) and leaves it when it dies. An NPC
// made by the Lua constructor CNpc:new has no clips and no place: nothing steps or draws it.
//
// Base of the scripted animated objects, which override Talk, Action, Active, Inactive and
// Actived.
#include <memory>
#include <string>

#include "core/Event.h"
#include "core/RefPtr.h"
#include "platform/D3DX9Math.h"
#include "render/ReflRenderObject.h"
#include "render/ScriptableRenderObject3D.h"
#include "render/ShadowObject.h"
#include "script/LuaClass.h"
#include "script/Serializable.h"
#include "script/iScriptable.h"
#include "world/evNPCInfo.h"

class C3DControlsManager;
class CNpcControl;
class CSimpleAnimation;
class CUnitShadow;
class DrawableBBox;
class StackAnim;
namespace NCollisionDetection {
class CollideObject;
class CollisionManager;
}  // namespace NCollisionDetection

class CNpc : public ScriptableRenderObject3D,
             public CShadowObject,
             public Serializable,
             public nScript::iScriptable,
             public CReflRenderObject {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CNpc>* LuaMethods();

  // The mouse keeps its distance: the NPC reacts only within its talk radius + this.
  static constexpr float PICK_MARGIN = 50.0f;
  // Fixed steps of a Disable without a fade time.
  static constexpr unsigned DEFAULT_FADE_STEPS = 100;
  // Squared x/z distance from the camera within which the reflection and hierarchy draw.
  static constexpr float NEAR_DRAW_D2 = 250000.0f;
  static constexpr int LOD_HIDDEN = 10;       // a level of detail from here on is not drawn
  static constexpr int LOD_REFLECTION = 11;

  // The three mouse events of every NPC (the world level joins them).
  static inline nEvent::Event<evNPCInfo> s_ClickEvent;
  static inline nEvent::Event<evNPCInfo> s_OverEvent;
  static inline nEvent::Event<evNPCInfo> s_OutEvent;

  // A house's entry; controls (may be null) picks it with the mouse.
  CNpc(const nScript::Table& entry, C3DControlsManager* controls, ScriptableRenderObject3D* parent);
  // CNpc:new(): no name, clips or place; it only joins the unit sounds.
  explicit CNpc(nScript::TableGet& args);
  ~CNpc() noexcept(false) override;

  void Push() override { CLuaClass<CNpc>::Push(this); }
  void Save(nScript::Table& /*target*/) override {}
  void Load(nScript::Table& /*source*/) override {}

  // The name of an NPC list entry and of NPC[name]; also the key of Dialog:Begin.
  const std::string& GetNpcName() const { return m_sName; }
  // Dialog:IsActive(name) as a boolean; false while the scripts have no such function.
  bool IsActive() const;
  // The "!" offer is asked again.
  void UpdateActive() { m_bHasDialog = IsActive(); }
  bool HasDialog() const { return m_bHasDialog; }
  // Whether the "!" may be drawn over it while it has a talk (never for scripted objects).
  bool IsSignAllowed() const { return m_bSignAllowed; }

  void Enable();
  // Fades out over the given fixed steps (at least one); the collision and the sounds go at
  // once. A fade time that is not a number of at least 1 fades in one step.
  void Disable(float fadeSteps = static_cast<float>(DEFAULT_FADE_STEPS));
  bool Enabled() const { return m_bEnabled && !m_bFadingOut; }
  bool IsFading() const { return m_bFadeRunning; }
  unsigned GetFadeStepsLeft() const { return m_nFadeSteps; }
  // The sign byte of the fade's current alpha (bits 24-31), colour bytes 0.
  unsigned GetFadeFactor() const;
  float GetTalkRadius() const { return m_fTalkRadius; }
  // The NPC's part among the 3D controls (picked by the mouse).
  CNpcControl* GetControl() const { return m_pControl.get(); }
  bool IsTalking() const { return m_nTalkMode == 1; }
  bool CastsShadow() const { return m_bCastsShadow; }
  bool IsCollisionActive() const { return m_bCollisionActive; }
  bool IsInUnitSounds() const { return m_bSoundsRegistered; }
  CSimpleAnimation* GetCurrentClip() const { return m_pCurrentClip; }
  CSimpleAnimation** GetClipSlot() { return &m_pCurrentClip; }

  // Whether a hero at that place is near enough for the NPC to react to the mouse:
  // squared x/z distance at most (talk radius + 50)².
  static bool IsWithinReach(const D3DXVECTOR3& hero, const D3DXVECTOR3& npc, float talkRadius);
  // Whether the names cast a shadow (the lift cabins do not).
  static bool NameCastsShadow(const std::string& name);

  // Virtual operations the scripted objects override.
  virtual void Talk();
  virtual void Action();
  virtual void Active(nScript::TableGet& /*args*/) {}
  virtual void Inactive(nScript::TableGet& /*args*/) {}
  virtual bool Actived(nScript::TableGet& /*args*/) { return true; }
  // SetPos(x, z [, y]): without a numeric y the NPC stands on the terrain.
  virtual void SetPos(nScript::TableGet& args);
  // Pushes x, z, y.
  virtual int GetPos();

  void Update(float elapsedMs) override;
  void Render() override;
  void FixedUpdate() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  CUpdateObject* Detach() override { return nullptr; }
  bool IsPickable() override;
  // The ray test of the mouse (see IsWithinReach).
  bool HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  using CRenderObject3D::HitTest;
  void PlaceByMatrix(const D3DXMATRIX& placement) override;
  float GetRadius() override;
  float GetHeight() override;
  float GetAnimProgress() override;
  float GetLastAnimProgress() override { return m_fLastAnimProgress; }
  float GetAnimDuration() override;
  const std::string& GetAnimName() override;
  float GetAnimFrameTime() override;
  void RenderHierarchy(bool onGround, int pass) override;
  void ApplyRotation() override;
  void ComposeWorld() override;
  // With the editor window: the parent's selection, then the NPC panel from the entry.
  void EditorSelect() override;
  // The editor's selection box over the first clip's box (NPC or SAO kind).
  DrawableBBox* GetEditorBox() const override { return m_pEditorBox.get(); }
  void RenderShadow() override;
  void RenderReflection() override;
  // Makes a new private effect of that name current (and writes it into the entry).
  void LoadEffect(const std::string& name);
  using CRenderObject::LoadEffect;

  // The mouse, from the NPC's 3D control: raised on the three events.
  void OnClick();
  void OnMouseOver();
  void OnMouseOut();

  // --- The Lua methods (the window starts after self).
  int LuaEnable(nScript::TableGet& args);
  int LuaDisable(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaSetRotY(nScript::TableGet& args);
  int LuaGetRotY(nScript::TableGet& args);
  int LuaAction(nScript::TableGet& args);
  int LuaTalk(nScript::TableGet& args);
  int LuaEnabled(nScript::TableGet& args);
  int LuaCheckActive(nScript::TableGet& args);
  // For NPCList: the virtual activate, deactivate and is-active query.
  int LuaActive(nScript::TableGet& args);
  int LuaInactive(nScript::TableGet& args);
  int LuaActived(nScript::TableGet& args);

 protected:
  // The base of the scripted objects: the name "NPC", no clips.
  explicit CNpc(ScriptableRenderObject3D* parent);
  // Joins the NPC list of that name (once); the destructor leaves it again.
  void JoinList(const std::string& name);

  void JoinSounds();
  void LeaveSounds();
  void AddCollision();
  void RemoveCollision();
  // A running fade counts one fixed step down; at zero the NPC has faded out.
  void StepFade();
  // Sets the effect's dwTFactor to that alpha (colour bytes 0).
  void SetAlpha(unsigned alpha);
  bool ClipBoxVisible() const;
  int LodLevel() const;
  // The composition, the world clip box, the editor box and the collide object follow.
  void ComposeNpcWorld();
  // The editor box of that kind over the clip box (after the clip box is known).
  void MakeEditorBox(int kind);
  // The parent's selection, the panel shown, the composition, the group chosen and the
  // kind's combos filled from the entry ([1] the name, [4] the effect).
  void SelectPanel(int panel, const char* group, int nameCombo, int effectCombo);
  // The position (three boxes from positionId) and the turn about y into the edit boxes,
  // while selected.
  void ShowPlacement(int positionId, int turnId);

  CSimpleAnimation* m_pCurrentClip = nullptr;
  CRefPtr<StackAnim> m_pActionSet;
  CRefPtr<StackAnim> m_pTalkSet;
  StackAnim* m_pCurrentSet = nullptr;
  int m_nTalkMode = 0;
  float m_fTalkRadius = 0.0f;
  bool m_bEnabled = true;
  bool m_bFadingOut = false;
  bool m_bFadeRunning = false;
  unsigned m_nFadeSteps = 0;
  float m_fAlphaStep = 0.0f;
  bool m_bFadedOut = false;
  bool m_bInFrustum = false;
  D3DXVECTOR3 m_ClipBox[8] = {};   // the first clip's box, model space
  D3DXVECTOR3 m_WorldBox[8] = {};  // the same in the world
  std::unique_ptr<DrawableBBox> m_pEditorBox;
  bool m_bHasDialog = false;
  bool m_bSignAllowed = false;
  bool m_bSoundsRegistered = false;
  bool m_bCastsShadow = true;
  std::unique_ptr<CUnitShadow> m_pShadow;
  NCollisionDetection::CollideObject* m_pCollide = nullptr;
  NCollisionDetection::CollisionManager* m_pCollisionManager = nullptr;
  bool m_bCollisionActive = false;
  C3DControlsManager* m_pControls = nullptr;
  std::unique_ptr<CNpcControl> m_pControl;
  D3DXMATRIX m_mDrawing;  // the matrix-stack top at the last hierarchy draw
  float m_fLastAnimProgress = 0.0f;
  std::string m_sListName;  // the NPC list it joined (empty: none)
  bool m_bListed = false;
};

void RegisterNpcClass();
