/*
 * Plays a range of a mesh's frames by writing frame numbers into the mesh, which does the drawing.
 * The constructor reads the track and settles the range, then each fixed step asks NextFrame for a
 * frame and hands it to ShowFrame. Root motion is read from the track by the same frame number, so
 * picture and movement stay in step. Drawing calls stop at a hidden animation, and set the own
 * world transform before the mesh draws.
 */
#include "mesh/SimpleAnimation.h"

#include <algorithm>
#include <cmath>

#include "mesh/BaseMeshObject3D.h"
#include "script/LuaArrayRecords.h"

namespace {

constexpr float kDegreesToRadians = 0.0174533f;

// The object name of an animation: the text after the last ';' of its mesh name.
std::string ObjectName(const std::string& name) {
  // "walk;left" gives "left"; a name ending in ';' gives an empty one.
  const std::size_t semicolon = name.rfind(';');
  return semicolon == std::string::npos ? name : name.substr(semicolon + 1);
}

}  // namespace

CSimpleAnimation::CSimpleAnimation(const ST_ANIM_RANGE& range, CBaseMeshObject3D* mesh, bool ownsMesh)
    : CRenderObject3D(range.m_sName), m_pMesh(mesh), m_bOwnsMesh(ownsMesh) {
  m_sName = ObjectName(range.m_sName);
  m_pMesh->m_bAnimate = false;
  // A negative length counts as 0, and a null track also sets the length to 0, so TrackAt needs to
  // test only the length before it reads the pointer.
  m_nTrackLength = std::max(0, m_pMesh->GetTrackLength());
  m_pTrack = m_nTrackLength > 0 ? m_pMesh->GetTrackPoints() : nullptr;
  if (m_pTrack == nullptr) m_nTrackLength = 0;
  m_nFirst = range.m_nFirst;
  m_nLast = m_nTrackLength > 0 ? std::min(range.m_nLast, m_nTrackLength - 1) : range.m_nLast;
  ShowFrame(m_nFirst);
  m_bFinished = false;
  // First minus last: a track going from z = 5 to z = -20 gives 25, while the frame shifts, taken
  // as later minus earlier, add up to -25.
  m_fTotalDistance = TrackAt(m_nFirst).z - TrackAt(m_nLast).z;
}

CSimpleAnimation::~CSimpleAnimation() noexcept(false) {
  if (m_bOwnsMesh) delete m_pMesh;
}

void CSimpleAnimation::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  m_pMesh->Update(elapsedMs);
}

void CSimpleAnimation::Render() {
  if (!m_bVisible) return;
  if (m_bOwnTransform) SetWorldTransform();
  m_pMesh->DrawPassesCurrentLod();
}

void CSimpleAnimation::FixedUpdate() {
  if (m_bFinished || !m_bVisible) return;
  // NextFrame is virtual, so a subclass can change the order of frames; a result above m_nLast
  // ends the range. With 14 as the last frame, the step from 14 gets 15, shows 14 again and sets
  // the flag.
  int frame = NextFrame(m_nCurrentFrame);
  if (frame > m_nLast) {
    frame = m_nLast;
    m_bFinished = true;
  }
  ShowFrame(frame);
}

void CSimpleAnimation::SetEffect(CEffect* effect) { m_pMesh->SetEffect(effect); }
CEffect* CSimpleAnimation::GetEffect() { return m_pMesh->GetEffect(); }
void CSimpleAnimation::SetTexture(CTexture* texture) { m_pMesh->SetTexture(texture); }
CTexture* CSimpleAnimation::LoadTexture(const std::string& name, int flags) {
  return m_pMesh->LoadTexture(name, flags);
}
CTexture* CSimpleAnimation::GetTexture() { return m_pMesh->GetTexture(); }

void CSimpleAnimation::DrawMeshPasses(int lod) {
  if (!m_bVisible) return;
  if (m_bOwnTransform) SetWorldTransform();
  m_pMesh->DrawPasses(lod);
}

void CSimpleAnimation::DrawMeshGeometry(int lod) {
  if (!m_bVisible) return;
  if (m_bOwnTransform) SetWorldTransform();
  m_pMesh->DrawGeometry(lod);
}

void CSimpleAnimation::DrawMeshGeometryCurrentLod() {
  if (!m_bVisible) return;
  if (m_bOwnTransform) SetWorldTransform();
  m_pMesh->DrawGeometryCurrentLod();
}

void CSimpleAnimation::LoadMeshEffect(const std::string& name) { m_pMesh->LoadEffect(name, false); }
const D3DXVECTOR3* CSimpleAnimation::GetTrackPoints() { return m_pTrack; }
float CSimpleAnimation::GetLoopDistance() { return 0.0f; }

void CSimpleAnimation::Reset() {
  ShowFrame(m_nFirst);
  m_bFinished = false;
}

void CSimpleAnimation::StopLooping() {}
int CSimpleAnimation::NextFrame(int frame) { return frame + 1; }
// Reads the mesh's frame, not m_bFinished, so other code that writes the mesh's frame changes this
// answer.
bool CSimpleAnimation::IsFinished() { return m_pMesh->m_nCurrentFrame == m_nLast; }
void CSimpleAnimation::BuildFrameSequence(CSimpleStack<int>& /*frames*/, float /*distance*/, float& /*speed*/) {}
const D3DXVECTOR3* CSimpleAnimation::GetBoxCorners() { return m_pMesh->GetBoxCorners(); }
int CSimpleAnimation::GetFirstFrame() { return m_nFirst; }
int CSimpleAnimation::GetLastFrame() { return m_nLast; }
bool CSimpleAnimation::IsAtCritKey() { return false; }
int CSimpleAnimation::GetCritKey() { return 0; }

float CSimpleAnimation::GetShiftXAt(int frame) const {
  // The frame before the first lies outside the range, so its difference is not counted.
  if (frame == m_nFirst) return 0.0f;
  return TrackAt(frame).x - TrackAt(frame - 1).x;
}

float CSimpleAnimation::GetShiftZAt(int frame) const {
  if (frame == m_nFirst) return 0.0f;
  return TrackAt(frame).z - TrackAt(frame - 1).z;
}

D3DXVECTOR2 CSimpleAnimation::GetShift(float yawDegrees) const {
  const float dx = GetShiftX();
  const float dz = GetShiftZ();
  const float a = yawDegrees * kDegreesToRadians;
  // At 90 degrees a shift of (0, 2) becomes about (2, 0).
  return D3DXVECTOR2(std::sin(a) * dz + std::cos(a) * dx, std::cos(a) * dz - std::sin(a) * dx);
}

int CSimpleAnimation::GetMeshFrameCount() const { return m_pMesh->m_nFrameCount; }

float CSimpleAnimation::GetDuration() const {
  return m_fStep * static_cast<float>(static_cast<unsigned>(GetMeshFrameCount()));
}

D3DXVECTOR3 CSimpleAnimation::TrackAt(int frame) const {
  // Without this return the upper bound would be -1, below the lower one, which std::clamp does
  // not allow.
  if (m_nTrackLength <= 0) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return m_pTrack[std::clamp(frame, 0, m_nTrackLength - 1)];
}

void CSimpleAnimation::ShowFrame(int frame) {
  // Both copies must change together: the shifts read the animation's frame, IsFinished the
  // mesh's.
  m_nCurrentFrame = frame;
  m_pMesh->m_nCurrentFrame = frame;
}
