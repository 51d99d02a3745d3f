#pragma once
// A height map whose heights come from a plain function, installed for the life of the
// object: the camera tests shape their ground with it.
#include "render/iHeightMap.h"

class CFunctionHeightMap : public iHeightMap {
 public:
  using Height = float (*)(float x, float z);
  explicit CFunctionHeightMap(Height height) : m_pfnHeight(height) { SetInstance(this); }
  ~CFunctionHeightMap() override { SetInstance(nullptr); }
  CFunctionHeightMap(const CFunctionHeightMap&) = delete;
  CFunctionHeightMap& operator=(const CFunctionHeightMap&) = delete;

  float GetHeight(float x, float z) override { return m_pfnHeight(x, z); }
  bool GetExtent(float& /*minX*/, float& /*maxX*/, float& /*minZ*/, float& /*maxZ*/) override { return false; }

 private:
  Height m_pfnHeight;
};
