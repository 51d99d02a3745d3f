#pragma once
// A frame range with one frame marked as the critical key: the moment a blow lands.
#include "mesh/SimpleAnimation.h"

struct ST_NAME_INT3;

class CCritKeyAnimation : public CSimpleAnimation {
 public:
  // The record holds {name, first, critical key, last}.
  CCritKeyAnimation(const ST_NAME_INT3& record, CBaseMeshObject3D* mesh, bool ownsMesh);

  // Whether the mesh shows the critical key.
  bool IsAtCritKey() override;
  int GetCritKey() override { return m_nCritKey; }

  int m_nCritKey = 0;
};
