#pragma once
// One cluster of the forest generator: up to five trees with their offsets from the first
// tree and their world positions.
#include <string>

#include "platform/D3DX9Math.h"

// A tree type of the forest being generated.
struct ST_FOREST_TREE_TYPE {
  std::string m_sName;
  int m_nClass = 1;        // 1, 2 or 3: the last character of the name
  float m_fSize[4] = {};   // s0, s1 (within a cluster), s2, s3 (between clusters), scaled
  int m_nIndex = 0;        // the type's index in its tree set
};

class CLink {
 public:
  static constexpr int MAX_TREES = 5;

  struct ST_TREE {
    const ST_FOREST_TREE_TYPE* m_pType = nullptr;
    D3DXVECTOR3 m_Offset{0.0f, 0.0f, 0.0f};  // from the first tree
    D3DXVECTOR3 m_World{0.0f, 0.0f, 0.0f};
  };

  virtual ~CLink() = default;

  // Moves the cluster so that tree j lies at (x, z): every tree at the point + its offset
  // - tree j's offset.
  void MoveTo(int j, float x, float z);
  // Appends a tree at offset (0, 0, 0); false when the cluster is full.
  bool Add(const ST_FOREST_TREE_TYPE* type);

  ST_TREE m_Trees[MAX_TREES];
  int m_nCount = 0;
};
