#pragma once
// Particle systems that sit on the vertices of a model: one full system per vertex of the
// model's first node, following the vertices from frame to frame when the model is
// animated (a burning outline, a glowing silhouette). Scripts drive it through the Lua
// class "ParticleSystemMesh", including timed starting and stopping phases they can ask
// about. The systems and the model draw with this object's transform; their OriginPos
// values stay in model space.
#include <memory>
#include <string>
#include <vector>

#include "mesh/ParticleSystem.h"
#include "render/RenderObject3D.h"
#include "script/LuaClass.h"
#include "script/iScriptable.h"

class CMeshObject3D;

class CParticleSystemMesh : public CRenderObject3D, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CParticleSystemMesh>* LuaMethods();

  // One animation frame of the model, in milliseconds.
  static constexpr float FRAME_MS = 33.333332f;

  // ParticleSystemMesh:new(model, effect, particle file, draw model = true, self-update =
  // false, create systems = true, starting ms = 0, stopping ms = 0). Joins the battle's
  // script scene when there is one.
  explicit CParticleSystemMesh(nScript::TableGet& args);
  ~CParticleSystemMesh() noexcept(false) override;

  // The model (drawn with its buffers, or only kept in memory) and a system per vertex of
  // its first node, each loaded from the particle file and placed on its vertex. Raises
  // CGameException naming the model when its vertex data is not all there.
  void Load(const std::string& model, const std::string& effect, const std::string& particles, bool drawModel,
            bool createSystems, float startingMs, float stoppingMs);

  // The phases' timers; with self-update the systems, the model and the frame.
  void Update(float elapsedMs) override;
  void Render() override;
  // The base behaviour, then the same value into every system and the drawn model.
  void ApplyScale() override;
  void ApplyRotation() override;
  void ApplyPosition() override;
  void Push() override { CLuaClass<CParticleSystemMesh>::Push(this); }

  // Both bounds at most the last frame (16-bit values); the current frame = first.
  void SetAnimRange(int first, int last);
  void StartAnim(bool loop);
  void StopAnim() { m_bAnimRunning = false; }
  bool AnimStarted() const { return m_bAnimRunning; }

  int GetSystemCount() const { return static_cast<int>(m_Systems.size()); }
  NParticleSystem::CParticleSystem* GetSystem(int i) const { return m_Systems[static_cast<std::size_t>(i)].get(); }
  CMeshObject3D* GetModelObject() const { return m_pModel.get(); }
  int GetNumAlive() const;
  unsigned short GetFirstFrame() const { return m_nFirstFrame; }
  unsigned short GetLastFrame() const { return m_nLastFrame; }
  unsigned short GetCurrentFrame() const { return m_nCurrentFrame; }
  float GetFrameAccum() const { return m_fFrameAccum; }
  bool IsRunning() const { return m_bRunning; }
  bool IsStarting() const { return m_bStarting; }
  bool IsStopping() const { return m_bStopping; }
  bool IsDrawingModel() const { return m_bDrawModel; }

  int LuaStart(nScript::TableGet& args);
  int LuaUpdate(nScript::TableGet& args);
  int LuaSetPos(nScript::TableGet& args);
  int LuaAddPos(nScript::TableGet& args);
  int LuaGetPos(nScript::TableGet& args);
  int LuaDelete(nScript::TableGet& args);
  int LuaGetNumAlive(nScript::TableGet& args);
  int LuaStarted(nScript::TableGet& args);
  int LuaSetTimeToUpdate(nScript::TableGet& args);
  int LuaSetAnimRange(nScript::TableGet& args);
  int LuaStartAnim(nScript::TableGet& args);
  int LuaStopAnim(nScript::TableGet& args);
  int LuaAnimStarted(nScript::TableGet& args);
  int LuaStop(nScript::TableGet& args);
  int LuaStarting(nScript::TableGet& args);
  int LuaStopping(nScript::TableGet& args);
  int LuaHide(nScript::TableGet& args);
  int LuaShow(nScript::TableGet& args);
  int LuaAddRot(nScript::TableGet& args);

 private:
  int FrameCount() const;
  // Vertex i of the first node at the frame (the key it shows; the static block for a
  // static node).
  D3DXVECTOR3 VertexPosition(unsigned i, int frame) const;
  // Every system's OriginPos onto its vertex at the frame.
  void PlaceSystems(int frame);

  std::unique_ptr<CMeshObject3D> m_pModel;
  std::vector<std::unique_ptr<NParticleSystem::CParticleSystem>> m_Systems;
  bool m_bDrawModel = true;
  bool m_bSelfUpdate = false;
  unsigned short m_nFirstFrame = 0;
  unsigned short m_nLastFrame = 0;
  unsigned short m_nCurrentFrame = 0;
  bool m_bAnimRunning = false;
  bool m_bLoop = true;
  float m_fFrameAccum = 0.0f;
  float m_fStartingDuration = 0.0f;
  float m_fStoppingDuration = 0.0f;
  float m_fStartingTimer = 0.0f;
  float m_fStoppingTimer = 0.0f;
  bool m_bRunning = false;
  bool m_bStarting = false;
  bool m_bStopping = false;
};

// Registers the Lua class "ParticleSystemMesh" (the engine's class list calls it).
void RegisterParticleSystemMeshClass();
