#include "mesh/ParticleSystemMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/GameException.h"
#include "core/Scene.h"
#include "mesh/GdlAnimMesh.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlNode.h"
#include "mesh/MeshObject3D.h"
#include "script/ScriptObjectScene.h"

using NParticleSystem::CParticleSystem;

namespace {

constexpr std::size_t KEY_VERTEX_BYTES = 24;     // position, normal
constexpr std::size_t STATIC_VERTEX_BYTES = 32;  // position, normal, uv

bool HasArgument(const nScript::TableGet& args, int i) {
  const int index = args.StackIndex(i);
  return index != 0 && i <= args.m_nCount && !lua_isnil(nScript::g_pLuaState, index);
}

D3DXVECTOR3 ReadPosition(const std::vector<std::uint8_t>& data, std::size_t offset) {
  float p[3];
  std::memcpy(p, data.data() + offset, sizeof p);
  return D3DXVECTOR3(p[0], p[1], p[2]);
}

}  // namespace

CParticleSystemMesh::CParticleSystemMesh(nScript::TableGet& args) : CRenderObject3D("CParticleSystemMesh") {
  Load(args.GetString(1), args.GetString(2), args.GetString(3), HasArgument(args, 4) ? static_cast<bool>(args[4]) : true,
       HasArgument(args, 6) ? static_cast<bool>(args[6]) : true,
       HasArgument(args, 7) ? static_cast<float>(args[7]) : 0.0f,
       HasArgument(args, 8) ? static_cast<float>(args[8]) : 0.0f);
  m_bSelfUpdate = HasArgument(args, 5) && static_cast<bool>(args[5]);
  if (g_pBattleScriptScene != nullptr) static_cast<CCollector*>(g_pBattleScriptScene)->AddObject(this);
}

CParticleSystemMesh::~CParticleSystemMesh() noexcept(false) {
  m_Systems.clear();
  m_pModel.reset();
}

void CParticleSystemMesh::Load(const std::string& model, const std::string& effect, const std::string& particles,
                               bool drawModel, bool createSystems, float startingMs, float stoppingMs) {
  m_Systems.clear();
  m_pModel.reset();
  m_fStartingDuration = startingMs;
  m_fStoppingDuration = stoppingMs;
  m_bDrawModel = drawModel;

  m_pModel = std::make_unique<CMeshObject3D>(model, effect, drawModel ? 3 : 2);
  m_pModel->LoadEffect(effect, true);
  m_pModel->m_bAnimate = false;

  const CGdlModel* gdl = m_pModel->GetModel();
  if (createSystems && gdl != nullptr && !gdl->m_Nodes.empty() && gdl->m_Nodes[0]->m_pMesh) {
    const unsigned count = gdl->m_Nodes[0]->m_pMesh->m_nVertexCount;
    // Every vertex must be there before any system is made.
    if (count > 0) VertexPosition(count - 1, 0);
    m_Systems.resize(count);
    for (unsigned i = 0; i < count; ++i) {
      m_Systems[i] = std::make_unique<CParticleSystem>(std::string(), nullptr, false);
      m_Systems[i]->LoadFromFile(particles);
      m_Systems[i]->m_OriginPos.Set(VertexPosition(i, 0));
    }
  }
  const int frames = FrameCount();
  m_nFirstFrame = 0;
  m_nLastFrame = static_cast<unsigned short>(frames > 0 ? frames - 1 : 0);
  m_nCurrentFrame = 0;
  m_bRunning = false;
  m_bStopping = false;
}

int CParticleSystemMesh::FrameCount() const {
  return m_pModel != nullptr && m_pModel->GetModel() != nullptr ? m_pModel->GetModel()->GetFrameCount() : 0;
}

D3DXVECTOR3 CParticleSystemMesh::VertexPosition(unsigned i, int frame) const {
  const CGdlModel* gdl = m_pModel->GetModel();
  const ST_BASE_MESH& mesh = *gdl->m_Nodes[0]->m_pMesh;
  if (const auto* animated = dynamic_cast<const ST_ANIM_MESH*>(&mesh)) {
    const std::int32_t key = animated->FrameAt(frame).m_nKey;
    const std::size_t offset = std::size_t{i} * KEY_VERTEX_BYTES;
    if (key < 0 || static_cast<std::size_t>(key) >= animated->m_Keys.size() ||
        animated->m_Keys[static_cast<std::size_t>(key)].m_Data.size() < offset + KEY_VERTEX_BYTES)
      THROW_GAME_EXCEPTION("CParticleSystemMesh: " + gdl->GetName() + " has no kept key data for its vertices");
    return ReadPosition(animated->m_Keys[static_cast<std::size_t>(key)].m_Data, offset);
  }
  const std::size_t offset = std::size_t{i} * STATIC_VERTEX_BYTES;
  if (mesh.m_Vertices.size() < offset + STATIC_VERTEX_BYTES)
    THROW_GAME_EXCEPTION("CParticleSystemMesh: " + gdl->GetName() + " has no kept vertex data for its vertices");
  return ReadPosition(mesh.m_Vertices, offset);
}

void CParticleSystemMesh::PlaceSystems(int frame) {
  for (std::size_t i = 0; i < m_Systems.size(); ++i)
    m_Systems[i]->m_OriginPos.Set(VertexPosition(static_cast<unsigned>(i), frame));
}

int CParticleSystemMesh::GetNumAlive() const {
  int alive = 0;
  for (const auto& system : m_Systems) alive += system->m_NumAlive.Get();
  return alive;
}

void CParticleSystemMesh::SetAnimRange(int first, int last) {
  const auto lastFrame = static_cast<unsigned short>(FrameCount() - 1);
  m_nLastFrame = std::min(static_cast<unsigned short>(last), lastFrame);
  m_nFirstFrame = std::min(static_cast<unsigned short>(first), lastFrame);
  m_nCurrentFrame = m_nFirstFrame;
}

void CParticleSystemMesh::StartAnim(bool loop) {
  Show();
  m_bLoop = loop;
  m_bAnimRunning = true;
}

void CParticleSystemMesh::Update(float elapsedMs) {
  if (!m_bRunning) return;
  if (m_bStarting) {
    if (m_fStartingTimer <= m_fStartingDuration)
      m_fStartingTimer += elapsedMs;
    else
      m_bStarting = false;
  }
  if (m_bStopping) {
    if (m_fStoppingTimer <= m_fStoppingDuration) {
      m_fStoppingTimer += elapsedMs;
    } else {
      m_bRunning = false;
      m_bStopping = false;
    }
  }
  if (!m_bSelfUpdate) return;

  CRenderObject3D::Update(elapsedMs);
  for (auto& system : m_Systems) system->Update(elapsedMs);
  if (m_bDrawModel && m_pModel != nullptr) m_pModel->Update(elapsedMs);

  m_fFrameAccum += elapsedMs;
  if (m_fFrameAccum < FRAME_MS) return;
  // Whole frames as a 16-bit count (taken through 32 bits: the float may be larger).
  const double whole = std::min(std::floor(static_cast<double>(m_fFrameAccum) / FRAME_MS), 4294967295.0);
  const auto steps = static_cast<unsigned short>(static_cast<std::uint32_t>(whole));
  m_fFrameAccum -= static_cast<float>(steps) * FRAME_MS;
  if (FrameCount() <= 0) return;

  if (m_bAnimRunning) {
    const int span = static_cast<int>(m_nLastFrame) - static_cast<int>(m_nFirstFrame);
    int frame = m_nCurrentFrame + (span > 0 ? steps % span : 0);
    if (frame > m_nLastFrame) {
      if (m_bLoop) {
        frame = frame - m_nLastFrame + m_nFirstFrame;
      } else {
        frame = m_nLastFrame;
        m_bAnimRunning = false;
      }
    }
    m_nCurrentFrame = static_cast<unsigned short>(frame);
  }
  m_pModel->m_nCurrentFrame = m_nCurrentFrame;
  PlaceSystems(m_nCurrentFrame);
}

void CParticleSystemMesh::Render() {
  SetWorldTransform();
  if (m_bDrawModel && m_pModel != nullptr && IsVisible()) m_pModel->Render();
  for (auto& system : m_Systems) system->Render();
}

void CParticleSystemMesh::ApplyScale() {
  CRenderObject3D::ApplyScale();
  auto copy = [this](CRenderObject3D& part) {
    part.m_vScale = m_vScale;
    part.m_bScaleDirty = true;
  };
  for (auto& system : m_Systems) copy(*system);
  if (m_bDrawModel && m_pModel != nullptr) copy(*m_pModel);
}

void CParticleSystemMesh::ApplyRotation() {
  CRenderObject3D::ApplyRotation();
  auto copy = [this](CRenderObject3D& part) {
    part.m_vRotation = m_vRotation;
    part.m_bRotationDirty = true;
  };
  for (auto& system : m_Systems) copy(*system);
  if (m_bDrawModel && m_pModel != nullptr) copy(*m_pModel);
}

void CParticleSystemMesh::ApplyPosition() {
  CRenderObject3D::ApplyPosition();
  auto copy = [this](CRenderObject3D& part) {
    part.m_vPreviousPosition = part.m_vPosition;
    part.m_vPosition = m_vPosition;
    part.m_bPositionDirty = true;
  };
  for (auto& system : m_Systems) copy(*system);
  if (m_bDrawModel && m_pModel != nullptr) copy(*m_pModel);
}
