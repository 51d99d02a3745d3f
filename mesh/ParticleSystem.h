#pragma once
// The particle emitter of the game. A system reads its tuning from a ".psp" definition
// (LoadFromFile), emits and moves its particles on the processor in fixed steps, and draws
// them as camera-facing textured quads from a small ring of vertex buffers that all systems
// share. Beyond its update distance (ground distance from the camera) it neither simulates
// nor draws; a system with a ".box" file is also frustum-culled by that box.
//
// Every tuning value is a CProperty with its own accessor rule (see InitParameters and the
// Property.h kinds). Angles are kept in thousandths of a radian; times in seconds; the
// step of the fixed updates in milliseconds.
//
// The work is split by theme: ParticleSystem.cpp (life cycle), ParticleSystemParams.cpp
// (parameters and files), ParticleSystemSimulate.cpp (steps), ParticleSystemDraw.cpp
// (shared buffers and drawing).
#include <list>
#include <string>
#include <vector>

#include "core/ObjectPool.h"
#include "mesh/Particle.h"
#include "mesh/Property.h"
#include "platform/D3D9Device.h"
#include "render/ScriptableRenderObject3D.h"

class CCollector;
class DrawableBBox;

namespace NParticleSystem {

class COrigin;

class CParticleSystem : public ScriptableRenderObject3D {
 public:
  using ParticleList = std::list<CParticle>;

  // Vertex format of the quads: view-space position, diffuse colour, one texture pair.
  static constexpr DWORD PARTICLE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  static constexpr unsigned VERTEX_BYTES = 24;
  static constexpr float DEFAULT_UPDATE_DISTANCE_SQ = 40000.0f;
  static constexpr std::size_t BOX_FILE_BYTES = 96;
  // Bounds of a ".psp" definition: a system keeps at most MAX_ALIVE particles alive (the
  // highest rate times the longest lifetime), whatever the file says.
  static constexpr int MAX_QUANTITY = 1000000;           // particles per second
  static constexpr float MAX_LIFETIME_SECONDS = 600.0f;  // of one particle
  static constexpr double MAX_ALIVE = 1000000.0;

  // name, the collector that receives the object (or null), box flag: with it the ".box"
  // file of each loaded definition turns box culling on.
  CParticleSystem(const std::string& name, CCollector* collector, bool useBox);
  // From a house list entry {file, {x, y, z}, distance}: loads, places and starts; the box
  // flag looks for the definition's ".box" file.
  CParticleSystem(const nScript::Table& entry, ScriptableRenderObject3D* parent, int useBox);
  ~CParticleSystem() noexcept(false) override;

  void Update(float elapsedMs) override;
  void Render() override;
  void FixedUpdate() override { Simulate(SF_EMIT | SF_MOVE); }
  // In an object hierarchy (editor mode): the editor box, then the particles when the box
  // is in view.
  void RenderHierarchy(bool onGround, int pass) override;
  // The base write-back; with a bound entry the position also goes to its position array.
  void ApplyPosition() override;
  // The composition; while the editor has the box selected, the position in the particle
  // panel's edit boxes.
  void ComposeWorld() override;
  // With the editor window: the parent's selection first (house and town), then the
  // particle panel with the file, the update distance and the owners' names.
  void EditorSelect() override;

  // --- parameters and files (ParticleSystemParams.cpp) ---
  // Binds every property to its accessors and sets the defaults; a point origin.
  void InitParameters();
  // Reads a definition file. A missing file, a script error, a missing or mistyped key, an
  // OriginType outside 0..5 and a sub-texture count or pitch of 0 raise CGameException
  // naming the file; keys read before the fault keep their new values.
  void LoadFromFile(const std::string& name);
  // Runs the text and reads table PS; file names the text in messages.
  void ParsePsp(const char* text, const std::string& file = "psp");
  // 0..4 make that origin; 5 and anything else store none.
  void SetOriginType(int type);
  // Reads "<definition>.box" when it exists (96 bytes: eight corners of three floats) and
  // turns box culling on; a missing file leaves culling off; any other size is refused.
  void LoadBox(const std::string& definition);

  // --- steps (ParticleSystemSimulate.cpp) ---
  enum E_SIMULATE_FLAGS { SF_EMIT = 1, SF_MOVE = 2 };
  // delayTicks fixed steps of waiting; preRunMs of steps run at once through Update.
  void Start(unsigned delayTicks, float preRunMs);
  void SetUpdateDistanceSq(float squaredDistance);
  float GetUpdateDistanceSq() const { return m_fUpdateDistanceSq; }
  // One fixed step: flag 1 emits, flag 2 moves.
  void Simulate(int flags);
  // Squared x/z distance from the camera's eye to the object's position plus OriginPos.
  float CameraGroundDistanceSq() const;
  // Every alive particle's view-space position from the matrix.
  void TransformParticles(const D3DXMATRIX& m);

  // --- shared drawing resources (ParticleSystemDraw.cpp) ---
  // The ring of vertex buffers and the index buffer. The device's loss releases them and
  // empties the ring (OnLostDeviceShared); its reset makes them again; the shutdown
  // releases them for good. (Named apart from the objects' own device calls.)
  static void CreateSharedBuffers(unsigned particlesPerBuffer, unsigned char bufferCount);
  static void OnLostDeviceShared();
  static void OnResetDeviceShared();
  static void ReleaseSharedBuffers();
  static std::size_t GetSharedBufferCount() { return s_Pool.GetCount(); }
  static unsigned GetParticlesPerBuffer() { return s_nParticlesPerBuffer; }
  static IDirect3DIndexBuffer9* GetSharedIndexBuffer() { return s_pIndexBuffer; }
  // The cell of a sub-texture frame in a sheet of pitch cells per row: u from, u to,
  // v from, v to. A pitch of 0 counts as 1.
  static void SubTextureCoords(unsigned short frame, unsigned short pitch, float out[4]);
  // How many buffers the draws so far filled (one per chunk of at most the buffer size).
  static unsigned long long GetBufferFillCount() { return s_nBufferFills; }
  // How many of the chunks' draw calls the device refused so far.
  static unsigned long long GetFailedDrawCount() { return s_nFailedDraws; }

  const ParticleList& GetAlive() const { return m_Alive; }
  const ParticleList& GetDead() const { return m_Dead; }
  int GetAliveCount() const { return static_cast<int>(m_Alive.size()); }
  int GetDeadCount() const { return static_cast<int>(m_Dead.size()); }
  float GetSystemTime() const { return m_fSystemTime; }
  float GetEmissionRate() const { return m_fRate; }
  unsigned GetStepCounter() const { return m_nStepCounter; }
  bool IsBoxCulling() const { return m_bBoxCulling; }
  const D3DXVECTOR3* GetBoxCorners() const { return m_BoxCorners; }
  bool IsInView() const { return m_bInView; }
  DrawableBBox* GetEditorBox() const override { return m_pEditorBox; }

  // The parameters, in declaration order.
  CProperty<std::string> m_FileName;
  CProperty<int> m_NumAlive;
  CProperty<int> m_NumDead;
  CProperty<float> m_DisperseAngle;
  CProperty<bool> m_IsEmitting;
  CProperty<bool> m_WasStarted;
  CProperty<int> m_MinQuantity;
  CProperty<int> m_MaxQuantity;
  CProperty<float> m_QuantityChangeTime;
  CProperty<float> m_RandomDisperseFactor;
  CProperty<float> m_RandomDisperseAngle;
  CProperty<float> m_TimeToEmit;
  CProperty<D3DXVECTOR3> m_VelosityDirection;
  CProperty<D3DXVECTOR3> m_OriginPos;
  CProperty<float> m_MinVelosity0;
  CProperty<float> m_MaxVelosity0;
  CProperty<D3DXCOLOR> m_Color0;
  CProperty<float> m_MinColorFadeOutTime;
  CProperty<float> m_MaxColorFadeOutTime;
  CProperty<float> m_MinAlphaFadeOutTime;
  CProperty<float> m_MaxAlphaFadeOutTime;
  CProperty<float> m_MinColorFadeInTime;
  CProperty<float> m_MaxColorFadeInTime;
  CProperty<float> m_MinAlphaFadeInTime;
  CProperty<float> m_MaxAlphaFadeInTime;
  CProperty<float> m_MinPartLifeTime;
  CProperty<float> m_MaxPartLifeTime;
  CProperty<D3DXVECTOR3> m_AccelerationDirection;
  CProperty<float> m_Acceleration;
  CProperty<float> m_OriginSize;
  CProperty<bool> m_RandomRotationEnabled;
  CProperty<bool> m_ZOrderSortEnabled;
  CProperty<float> m_MinParticleSize;
  CProperty<float> m_MaxParticleSize;
  CProperty<float> m_MinParticleSizeCoeff;
  CProperty<float> m_MaxParticleSizeCoeff;
  CProperty<std::string> m_TextureFileName;
  CProperty<std::string> m_EffectFileName;
  CProperty<unsigned short> m_SubTexturePitch;
  CProperty<unsigned short> m_NumSubTextures;
  CProperty<bool> m_ParticleMoveOut;
  CProperty<D3DXCOLOR> m_BackgroundColor;
  CProperty<D3DXVECTOR3> m_CameraPosition;
  CProperty<D3DXVECTOR3> m_CameraTarget;
  CProperty<bool> m_AnimateOrigin;
  CProperty<float> m_OriginMoveRadius;
  CProperty<float> m_SystemTime;
  CProperty<D3DXVECTOR3> m_CurrentOriginPos;
  CProperty<COrigin*> m_Origin;
  CProperty<bool> m_UseHeightMap;

 protected:
  // --- steps ---
  void Emit();
  void EmitOne(CParticle& particle);
  // How many dead particles the pool should hold for a step emitting n (at least n).
  std::size_t PoolWanted(std::size_t n);
  static constexpr std::size_t MAX_POOL_AT_ONCE = 4096;
  void UpdateParticles();

  // --- drawing ---
  // Fills and draws the alive particles, chunk by chunk of the shared buffer size.
  void DrawParticles();
  // The world-view matrix of the vertices.
  void WorldViewMatrix(D3DXMATRIX& out);
  // Writes count quads starting at first into the buffer; false when the lock fails.
  bool FillBuffer(IDirect3DVertexBuffer9* buffer, ParticleList::iterator first, unsigned count);
  // One chunk: the device set-up and the effect's passes over count quads.
  void DrawChunk(IDirect3DVertexBuffer9* buffer, unsigned count);
  // Orders the alive particles back to front (larger view depth first); particles of equal
  // depth keep their order in the list.
  void SortBackToFront();

 private:
  // The construction both forms share.
  void Construct();
  void CreateEditorBox();
  static void CreateBuffers();
  static void ReleaseBuffers();

  // A particle's place in the depth sort: its view depth, its position in the list before
  // the sort (which settles ties) and the particle.
  struct ST_DEPTH_KEY {
    float m_fDepth;
    unsigned m_nOrder;
    ParticleList::iterator m_Particle;
  };

  ParticleList m_Alive;
  ParticleList m_Dead;
  std::vector<ST_DEPTH_KEY> m_DepthKeys;  // kept between frames: the sort allocates nothing
  float m_fSystemTime = 0.0f;
  float m_fPreviousTime = 0.0f;
  float m_fRate = 0.0f;
  float m_fLastRateDraw = 0.0f;
  float m_fCarry = 0.0f;
  float m_fUpdateDistanceSq = DEFAULT_UPDATE_DISTANCE_SQ;
  unsigned m_nStartDelay = 0;
  unsigned m_nStepCounter = 0;
  bool m_bUseBox = false;
  bool m_bBoxCulling = false;
  D3DXVECTOR3 m_BoxCorners[8] = {};
  bool m_bInView = true;
  DrawableBBox* m_pEditorBox = nullptr;  // held as the object's counted companion

  static inline ObjectPool<IDirect3DVertexBuffer9*> s_Pool;
  static inline IDirect3DIndexBuffer9* s_pIndexBuffer = nullptr;
  static inline unsigned s_nParticlesPerBuffer = 0;
  static inline unsigned char s_nBufferCount = 0;
  static inline unsigned long long s_nBufferFills = 0;
  static inline unsigned long long s_nFailedDraws = 0;

};

}  // namespace NParticleSystem
