/*
 * Plays, draws and ray-tests one placed skinned animation over meshes and a track that it borrows
 * from the animation manager. FixedUpdate moves the current frame on, and the draw methods pose
 * the chosen level at that frame. A ray is first tested against a box of the posed parts, kept per
 * frame, and only rays that may hit go on to the triangles. A count of live objects governs the
 * manager's life: the last object to go deletes it.
 */
#include "mesh/SkinMeshObject.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "core/IntersectRayTriangle.h"
#include "mesh/SkinAnimationManager.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinTrack.h"
#include "render/Effect.h"
#include "render/EffectManager.h"

namespace {

// The box's 12 triangles over the corner convention of models.
constexpr std::array<std::array<std::int16_t, 3>, 12> BOX_TRIANGLES{{{0, 2, 1},
                                                                     {1, 2, 3},
                                                                     {0, 4, 6},
                                                                     {0, 6, 2},
                                                                     {0, 5, 4},
                                                                     {0, 1, 5},
                                                                     {7, 5, 1},
                                                                     {3, 7, 1},
                                                                     {2, 6, 3},
                                                                     {3, 6, 7},
                                                                     {4, 5, 7},
                                                                     {4, 7, 6}}};

bool IsFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the matrix only scales, turns and moves (its last column is 0, 0, 0, 1): then the
// box around a box's transformed corners holds every transformed point of the box.
bool IsAffine(const D3DXMATRIX& m) { return m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._44 == 1.0f; }

// Whether the whole line through origin along direction passes through the box lo..hi (the
// triangle test counts hits behind the origin too).
bool LineMeetsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& lo,
                  const D3DXVECTOR3& hi) {
  // The line is cut by the two planes of each axis in turn. It meets the box if the stretches
  // between the planes overlap: 2 to 5 and 4 to 9 share 4 to 5, while 2 to 3 and 4 to 9 share
  // nothing.
  float enter = -FLT_MAX, leave = FLT_MAX;
  const float D3DXVECTOR3::*axes[] = {&D3DXVECTOR3::x, &D3DXVECTOR3::y, &D3DXVECTOR3::z};
  for (const auto axis : axes) {
    const float o = origin.*axis, d = direction.*axis;
    // A line parallel to the planes never crosses them, so it either stays between them or misses
    // the box; this also avoids dividing by zero.
    if (d == 0.0f) {
      if (o < lo.*axis || o > hi.*axis) return false;
      continue;
    }
    const float a = (lo.*axis - o) / d, b = (hi.*axis - o) / d;
    // A negative direction swaps the two crossings, so the smaller one counts as the entry.
    enter = std::max(enter, std::min(a, b));
    leave = std::min(leave, std::max(a, b));
    if (enter > leave) return false;
  }
  return true;
}

}  // namespace

SkinMeshObject::SkinMeshObject(const std::string& animationName, const std::string& effectName) {
  Init(animationName);
  LoadEffect(effectName, false);
  // Counted last, because the destructor does not run for an object whose constructor throws, and
  // the count would never come down again.
  ++s_nLiveSkinCount;
}

SkinMeshObject::SkinMeshObject(const std::string& animationName, CEffect* effect) {
  Init(animationName);
  // The effect is loaded again by its name, so the caller's pointer itself is not kept.
  if (effect != nullptr) LoadEffect(effect->GetName(), false);
  ++s_nLiveSkinCount;
}

void SkinMeshObject::Init(const std::string& animationName) {
  m_sName = animationName;
  NSkinAnimation::CSkinAnimationManager::Instance()->Load(animationName, m_Meshes, m_pTrack, m_Pairs);
  // The first track of the file sets the number of frames for the whole object.
  m_nFrameCount = m_pTrack->GetTracks().front().m_nFrameCount;
  m_nLodCount = static_cast<int>(m_Meshes.size());
  m_nCurrentLod = 0;
  m_nCurrentFrame = 0;
  m_bAnimate = true;
  // One box per frame, worked out when a ray first asks for it. The lower limit keeps a negative
  // frame count from becoming a huge size.
  m_PosedBoxes.assign(static_cast<std::size_t>(std::max(m_nFrameCount, 0)), ST_POSED_BOX{});
}

SkinMeshObject::~SkinMeshObject() noexcept(false) {
  // The pairs and the borrowed mesh pointers are dropped while the manager still exists, since the
  // last object deletes it, and the meshes with it, just below.
  m_Pairs.clear();
  m_Meshes.clear();
  if (--s_nLiveSkinCount == 0) DeleteManager();
}

void SkinMeshObject::DeleteManager() { KillSingleton<NSkinAnimation::CSkinAnimationManager>(); }

void SkinMeshObject::FixedUpdate() {
  CRenderObject3D::FixedUpdate();
  if (!m_bAnimate) return;
  // With 10 frames, frame 9 is followed by frame 0.
  if (++m_nCurrentFrame >= m_nFrameCount) m_nCurrentFrame = 0;
}

// With four levels, 7 becomes 3 and -2 becomes 0. The lower limit comes last, so the result is
// never negative.
int SkinMeshObject::ClampLod(int lod) const {
  if (lod > m_nLodCount - 1) lod = m_nLodCount - 1;
  return lod < 0 ? 0 : lod;
}

void SkinMeshObject::DrawWithEffect(int lod) {
  SetWorldTransform();
  DrawPasses(lod);
}

// Leaves the world transform alone; DrawWithEffect sets it first.
void SkinMeshObject::DrawPasses(int lod) {
  m_Meshes[ClampLod(lod)]->Draw(m_pTrack->GetTracks(), m_nCurrentFrame, m_Pairs, m_pEffect);
}

void SkinMeshObject::DrawGeometry(int lod) {
  m_Meshes[ClampLod(lod)]->DrawInPass(m_pTrack->GetTracks(), m_nCurrentFrame, m_Pairs);
}

void SkinMeshObject::DrawGeometryCurrentLod() { DrawGeometry(m_nCurrentLod); }

const D3DXVECTOR3* SkinMeshObject::GetBoxCorners() { return m_Meshes.front()->GetBox(); }

// Skeleton parts answer from their last skinning, so the same level has to be drawn at the current
// frame beforehand, with no ray test posing it differently in between.
bool SkinMeshObject::BoundDrawnPoints(int lod, const D3DXMATRIX& matrix, D3DXVECTOR2& lo, D3DXVECTOR2& hi) {
  m_Meshes[ClampLod(lod)]->BoundPosedPoints(m_pTrack->GetTracks(), m_nCurrentFrame, matrix, lo, hi);
  return true;
}

int SkinMeshObject::GetTrackLength() { return m_pTrack->GetRootTrackLength(); }

const D3DXVECTOR3* SkinMeshObject::GetTrackPoints() { return m_pTrack->GetRootTrackPoints(); }

bool SkinMeshObject::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                                  int frame) {
  // The box test can only rule a ray out. With s_bPoseEveryRay set it is skipped, and every ray
  // goes to the triangles.
  if (!s_bPoseEveryRay && !MayMeetPosedParts(origin, direction, matrix, frame)) return false;
  // The finest level posed at the frame, as it is drawn.
  ++s_nPosedRayTests;
  NSkinAnimation::CSkinMesh* mesh = m_Meshes.front();
  for (std::size_t i = 0; i < mesh->GetSubObjectCount(); ++i)
    if (mesh->GetSubObject(i)->IntersectAtFrame(m_pTrack->GetTracks(), origin, direction, matrix, frame)) return true;
  return false;
}

// Bounds the finest level at the frame, in the object's own space, and stores the outcome, so
// later rays at that frame need no skinning to be ruled out. A first request leaves the skeleton
// parts posed at this frame.
SkinMeshObject::ST_POSED_BOX SkinMeshObject::PosedBox(int frame) {
  // A frame without a slot counts as unbounded, which sends the ray to the triangles instead of
  // rejecting it.
  if (frame < 0 || static_cast<std::size_t>(frame) >= m_PosedBoxes.size()) return {ST_POSED_BOX::PB_UNBOUNDED};
  ST_POSED_BOX& box = m_PosedBoxes[static_cast<std::size_t>(frame)];
  if (box.m_eState != ST_POSED_BOX::PB_UNKNOWN) return box;
  // The box starts inside out, so the first point bounded sets both ends.
  D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  bool posed = false;
  NSkinAnimation::CSkinMesh* mesh = m_Meshes.front();
  // The call stands before the "or", so it runs for every part; the other way round, parts after
  // the first posed one would be left out of the box.
  for (std::size_t i = 0; i < mesh->GetSubObjectCount(); ++i)
    posed = mesh->GetSubObject(i)->BoundAtFrame(m_pTrack->GetTracks(), frame, lo, hi) || posed;
  // A box still inside out means that no point was added. Comparisons with NaN are false, so such
  // values pass on to the finite test.
  if (!posed || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) {
    box.m_eState = ST_POSED_BOX::PB_NOTHING_POSED;
  } else if (!IsFinite(lo) || !IsFinite(hi)) {
    box.m_eState = ST_POSED_BOX::PB_UNBOUNDED;
  } else {
    box = {ST_POSED_BOX::PB_BOX, lo, hi};
  }
  return box;
}

// Answers false only when the ray cannot hit, and true whenever the box gives no sure answer.
bool SkinMeshObject::MayMeetPosedParts(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                       const D3DXMATRIX& matrix, int frame) {
  // Rays and placings the box cannot stand for go to the triangles.
  if (!IsFinite(origin) || !IsFinite(direction) || !IsAffine(matrix)) return true;
  const ST_POSED_BOX box = PosedBox(frame);
  if (box.m_eState == ST_POSED_BOX::PB_NOTHING_POSED) return false;
  if (box.m_eState != ST_POSED_BOX::PB_BOX) return true;
  // The box is placed by its eight corners and bounded again along the axes. A turned box
  // therefore grows, which may let extra rays through but loses none.
  D3DXVECTOR3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 1, 2 and 4 of the corner number choose the high end of x, y and z: corner 5 is high x,
    // low y, high z. This differs from the corner order of the mesh's stored box, which does no
    // harm as only the extremes are used.
    const D3DXVECTOR3 local((corner & 1) != 0 ? box.m_vHi.x : box.m_vLo.x, (corner & 2) != 0 ? box.m_vHi.y : box.m_vLo.y,
                            (corner & 4) != 0 ? box.m_vHi.z : box.m_vLo.z);
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &local, &matrix);
    D3DXVec3Minimize(&lo, &lo, &placed);
    D3DXVec3Maximize(&hi, &hi, &placed);
  }
  if (!IsFinite(lo) || !IsFinite(hi)) return true;
  // Widened a little, so that rounding in the placing never loses a hit on the box's skin.
  const float largest = std::max({1.0f, std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                  std::fabs(hi.y), std::fabs(hi.z)});
  // The margin follows the largest coordinate: 500 widens the box by 0.05 on each side, and small
  // boxes get at least 0.0001.
  const D3DXVECTOR3 margin(largest * 1e-4f, largest * 1e-4f, largest * 1e-4f);
  return LineMeetsBox(origin, direction, lo - margin, hi + margin);
}

// The corners must be in the order of the mesh's stored box and in the same space as the ray.
bool SkinMeshObject::PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3* corners) {
  for (const auto& t : BOX_TRIANGLES) {
    if (IntersectRayTriangle(origin, direction, corners[t[0]], corners[t[1]], corners[t[2]])) return true;
  }
  return false;
}

// Swaps the effect of the first pair that uses the named one and stops there; later pairs with the
// same effect keep it. The pairs are this object's own copy, so other objects with the same meshes
// keep their effects. The result is null when no pair matches, and the default effect is not
// searched.
CEffect* SkinMeshObject::MakeEffectChangeable(const std::string& effectName) {
  for (ST_TEXTURE_EFFECT& pair : m_Pairs) {
    if (pair.m_pEffect == nullptr || pair.m_pEffect->GetName() != effectName) continue;
    // The new effect is made before the old one is released, so the pair still holds its old
    // effect if the creation throws.
    CEffect* changeable = EffectManager::Instance()->CreateChangable(effectName);
    pair.ReleaseEffect();
    pair.m_pEffect = changeable;
    return changeable;
  }
  return nullptr;
}
