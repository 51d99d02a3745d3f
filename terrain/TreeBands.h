#pragma once
// The per-frame sorting of a forest's tree instances around the camera. Visible trees (in
// front of the eye or behind it by less than the biggest tree radius, outside the hidden
// circle, nearer than the visible distance) are sorted by squared horizontal distance and
// split into four consecutive bands of that list:
//   near        d < crossFadeStart: full 3D trees;
//   transition  d < crossFadeEnd: 3D trees fading out, planes fading in (fade 0 at the start);
//   far         planes in one draw;
//   fading far  d >= visible - visibleFade: planes fading out up to the visible distance.
// The bands never overlap, so a tree of the fading band is drawn once, with its own fade.
// It also builds the index lists the planes are drawn from: the far list and the per-tree
// transition and fading lists farthest first, and the shadow list in instance order.
#include <cstdint>
#include <vector>

#include "platform/D3DX9Math.h"

namespace NForest {

struct ST_TREE_BAND_SETTINGS {
  float m_fCrossFadeStart = 0.0f;
  float m_fCrossFadeEnd = 0.0f;
  float m_fVisible = 0.0f;
  float m_fVisibleFade = 0.0f;
  float m_fBiggestRadius = 70.0f;
  // A squared horizontal distance from the eye: trees within it cast their shadows.
  float m_fShadowCullRadius = 0.0f;
  bool m_bHidden = false;
  D3DXVECTOR3 m_vHiddenCentre{0, 0, 0};
  float m_fHiddenRadius = 0.0f;
};

// One visible tree: its instance number, squared horizontal distance from the eye, fade
// (transition: how far the plane has come in; fading far: how far it has gone) and where its
// triangles start in the transition or fading index list.
struct ST_BAND_ENTRY {
  int m_nInstance = 0;
  float m_fDistSq = 0.0f;
  float m_fFade = 1.0f;
  unsigned m_nListStart = 0;
};

class CTreeBands {
 public:
  // The instances' positions and their triangles: instance i owns the indices
  // [first[i], first[i] + count[i]) of `indices` (already offset by its first vertex).
  void SetInstances(std::vector<D3DXVECTOR3> positions, std::vector<unsigned> firstIndex,
                    std::vector<unsigned> indexCount, std::vector<std::uint32_t> indices);

  // Sorts the instances for an eye looking along the horizontal heading (x, z) and builds
  // the index lists.
  void Classify(const D3DXVECTOR3& eye, const D3DXVECTOR2& heading, const ST_TREE_BAND_SETTINGS& settings);

  // The visible list, nearest first, and the bands' bounds within it.
  const std::vector<ST_BAND_ENTRY>& GetVisible() const { return m_Visible; }
  std::size_t GetTransitionStart() const { return m_nTransitionStart; }
  std::size_t GetFarStart() const { return m_nFarStart; }
  std::size_t GetFadingStart() const { return m_nFadingStart; }

  const std::vector<std::uint32_t>& GetFarIndices() const { return m_Far; }
  const std::vector<std::uint32_t>& GetTransitionIndices() const { return m_Transition; }
  const std::vector<std::uint32_t>& GetFadingIndices() const { return m_Fading; }
  const std::vector<std::uint32_t>& GetShadowIndices() const { return m_Shadow; }
  // A number that changes whenever the set of trees in the shadow list changes (the eye
  // moved past a tree's shadow distance, the hidden circle moved): the instance numbers of
  // the list, folded together at each Classify.
  std::uint64_t GetShadowStamp() const { return m_nShadowStamp; }
  unsigned GetIndexCount(int instance) const { return m_IndexCount[static_cast<std::size_t>(instance)]; }
  std::size_t GetInstanceCount() const { return m_Positions.size(); }
  const D3DXVECTOR3& GetPosition(int instance) const { return m_Positions[static_cast<std::size_t>(instance)]; }
  std::size_t GetTotalIndexCount() const { return m_Indices.size(); }

  // Copies an index list into a device buffer of 16-bit (wide false) or 32-bit indices.
  static void CopyIndices(const std::vector<std::uint32_t>& list, void* out, bool wide);

 private:
  void AppendTriangles(std::vector<std::uint32_t>& list, int instance) const;

  std::vector<D3DXVECTOR3> m_Positions;
  std::vector<unsigned> m_FirstIndex;
  std::vector<unsigned> m_IndexCount;
  std::vector<std::uint32_t> m_Indices;

  std::vector<ST_BAND_ENTRY> m_Visible;
  std::size_t m_nTransitionStart = 0;
  std::size_t m_nFarStart = 0;
  std::size_t m_nFadingStart = 0;
  std::vector<std::uint32_t> m_Far;
  std::vector<std::uint32_t> m_Transition;
  std::vector<std::uint32_t> m_Fading;
  std::vector<std::uint32_t> m_Shadow;
  std::uint64_t m_nShadowStamp = 0;
};

}  // namespace NForest
