#pragma once
// A mesh object without a model for the animation tests: it answers with the track it is
// given, records the frame it was drawn at, and tells when it is deleted.
#include <vector>

#include "mesh/BaseMeshObject3D.h"

class CTrackMesh : public CBaseMeshObject3D {
 public:
  explicit CTrackMesh(std::vector<D3DXVECTOR3> track, bool* deleted = nullptr)
      : m_Track(std::move(track)), m_pDeleted(deleted) {
    m_nFrameCount = static_cast<int>(m_Track.size());
  }
  ~CTrackMesh() noexcept(false) override {
    if (m_pDeleted != nullptr) *m_pDeleted = true;
  }

  int GetTrackLength() override { return static_cast<int>(m_Track.size()); }
  const D3DXVECTOR3* GetTrackPoints() override { return m_Track.empty() ? nullptr : m_Track.data(); }
  void DrawPasses(int /*lod*/) override { m_DrawnFrames.push_back(m_nCurrentFrame); }
  void DrawPassesCurrentLod() override { m_DrawnFrames.push_back(m_nCurrentFrame); }

  // Points with the given z values (x and y 0).
  static std::vector<D3DXVECTOR3> AlongZ(const std::vector<float>& z) {
    std::vector<D3DXVECTOR3> points;
    for (float value : z) points.emplace_back(0.0f, 0.0f, value);
    return points;
  }
  // n points walking towards smaller z by one unit a frame.
  static std::vector<D3DXVECTOR3> Walk(int n) {
    std::vector<D3DXVECTOR3> points;
    for (int i = 0; i < n; ++i) points.emplace_back(0.0f, 0.0f, -static_cast<float>(i));
    return points;
  }

  std::vector<D3DXVECTOR3> m_Track;
  std::vector<int> m_DrawnFrames;
  bool* m_pDeleted;
};
