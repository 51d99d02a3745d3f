/*
 * Splits tree instances into distance bands around the eye and gathers the triangle indices to
 * draw for each. SetInstances supplies the data and has to come before Classify, which rebuilds
 * every result on each call. Classify sorts the visible trees from near to far, and three
 * boundaries cut that one array into near, transition, far and fading ranges. The near range gets
 * no index list here; shadow casters are gathered separately, before the view test.
 */
#include "terrain/TreeBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/ShadowObject.h"

namespace NForest {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// The first three vectors run in parallel, one entry per tree. A tree enters each list at most
// once, so reserving the full index count spares Classify regrowth as long as the trees' ranges do
// not overlap.
void CTreeBands::SetInstances(std::vector<D3DXVECTOR3> positions, std::vector<unsigned> firstIndex,
                              std::vector<unsigned> indexCount, std::vector<std::uint32_t> indices) {
  m_Positions = std::move(positions);
  m_FirstIndex = std::move(firstIndex);
  m_IndexCount = std::move(indexCount);
  m_Indices = std::move(indices);
  m_Visible.clear();
  m_Visible.reserve(m_Positions.size());
  m_Far.reserve(m_Indices.size());
  m_Transition.reserve(m_Indices.size());
  m_Fading.reserve(m_Indices.size());
  m_Shadow.reserve(m_Indices.size());
}

void CTreeBands::AppendTriangles(std::vector<std::uint32_t>& list, int instance) const {
  const std::size_t i = static_cast<std::size_t>(instance);
  const std::uint32_t* first = m_Indices.data() + m_FirstIndex[i];
  list.insert(list.end(), first, first + m_IndexCount[i]);
}

void CTreeBands::Classify(const D3DXVECTOR3& eye, const D3DXVECTOR2& heading, const ST_TREE_BAND_SETTINGS& s) {
  m_Visible.clear();
  m_Far.clear();
  m_Transition.clear();
  m_Fading.clear();
  m_Shadow.clear();
  const float visibleSq = s.m_fVisible * s.m_fVisible;
  const float hiddenSq = s.m_fHiddenRadius * s.m_fHiddenRadius;
  // The effect's shadow cull value is already a squared distance (600 keeps the shadows of
  // the trees within about 24.5 units): it is compared with the squared distance as it is.
  const float shadowSq = s.m_fShadowCullRadius;
  // The stamp mixes the casters' numbers in instance order, before the sort, so the same set of
  // casters gives the same stamp wherever the eye stands.
  std::uint64_t shadowStamp = CShadowObject::STAMP_SEED;
  for (std::size_t i = 0; i < m_Positions.size(); ++i) {
    const D3DXVECTOR3& p = m_Positions[i];
    const float dx = p.x - eye.x, dz = p.z - eye.z;
    const float distSq = dx * dx + dz * dz;
    // Skipping here, ahead of the shadow test, takes a hidden tree's shadow away as well.
    if (s.m_bHidden) {
      const float hx = p.x - s.m_vHiddenCentre.x, hz = p.z - s.m_vHiddenCentre.z;
      if (hx * hx + hz * hz < hiddenSq) continue;
    }
    if (distSq <= shadowSq) {
      AppendTriangles(m_Shadow, static_cast<int>(i));
      const std::uint64_t instance = i;
      shadowStamp = CShadowObject::MixStamp(shadowStamp, &instance, sizeof instance);
    }
    const float depth = dx * heading.x + dz * heading.y;
    // A tree slightly behind the eye may still reach into view: with a biggest radius of 5, depth
    // -3 stays and depth -5 goes.
    if (depth <= -s.m_fBiggestRadius || !(distSq < visibleSq)) continue;
    m_Visible.push_back({static_cast<int>(i), distSq, 1.0f, 0});
  }
  m_nShadowStamp = shadowStamp;
  // The band loops below stop at the first tree past their limit, so they need this order.
  std::sort(m_Visible.begin(), m_Visible.end(),
            [](const ST_BAND_ENTRY& a, const ST_BAND_ENTRY& b) { return a.m_fDistSq < b.m_fDistSq; });

  const std::size_t count = m_Visible.size();
  const float startSq = s.m_fCrossFadeStart * s.m_fCrossFadeStart;
  const float endSq = s.m_fCrossFadeEnd * s.m_fCrossFadeEnd;
  std::size_t k = 0;
  while (k < count && m_Visible[k].m_fDistSq < startSq) ++k;
  m_nTransitionStart = k;
  const float width = s.m_fCrossFadeEnd - s.m_fCrossFadeStart;
  while (k < count && m_Visible[k].m_fDistSq < endSq) {
    const float d = std::sqrt(m_Visible[k].m_fDistSq);
    // With a cross-fade from 40 to 60, a tree at 50 gets 0.5; nearer trees keep the 1.0 they were
    // added with.
    m_Visible[k].m_fFade = width > 0.0f ? Clamp01((d - s.m_fCrossFadeStart) / width) : 0.0f;
    ++k;
  }
  m_nFarStart = k;
  // The fading band: the far trees from the last backwards while they lie in the last
  // visibleFade units before the visible distance.
  std::size_t fading = count;
  if (s.m_fVisibleFade > 0.0f) {
    const float from = s.m_fVisible - s.m_fVisibleFade;
    // Stopping at m_nFarStart keeps a transition tree out of the fading band. For a visible
    // distance of 300 and a fade of 50, a tree at 275 gets 0.5.
    while (fading > m_nFarStart && std::sqrt(m_Visible[fading - 1].m_fDistSq) >= from) {
      --fading;
      m_Visible[fading].m_fFade = Clamp01((std::sqrt(m_Visible[fading].m_fDistSq) - from) / s.m_fVisibleFade);
    }
  }
  m_nFadingStart = fading;

  // The three loops run backwards, so each list holds its farthest tree first. Transition and
  // fading trees also record where their indices begin, since each has its own fade value.
  for (std::size_t j = m_nFadingStart; j-- > m_nFarStart;) AppendTriangles(m_Far, m_Visible[j].m_nInstance);
  for (std::size_t j = m_nFarStart; j-- > m_nTransitionStart;) {
    m_Visible[j].m_nListStart = static_cast<unsigned>(m_Transition.size());
    AppendTriangles(m_Transition, m_Visible[j].m_nInstance);
  }
  for (std::size_t j = count; j-- > m_nFadingStart;) {
    m_Visible[j].m_nListStart = static_cast<unsigned>(m_Fading.size());
    AppendTriangles(m_Fading, m_Visible[j].m_nInstance);
  }
}

// The buffer needs room for the whole list. Narrow output keeps the low 16 bits, so 65537 would
// become 1; use it only when every index is below 65536.
void CTreeBands::CopyIndices(const std::vector<std::uint32_t>& list, void* out, bool wide) {
  if (list.empty()) return;
  if (wide) {
    std::memcpy(out, list.data(), list.size() * sizeof(std::uint32_t));
    return;
  }
  auto* narrow = static_cast<std::uint16_t*>(out);
  for (std::size_t i = 0; i < list.size(); ++i) narrow[i] = static_cast<std::uint16_t>(list[i]);
}

}  // namespace NForest
