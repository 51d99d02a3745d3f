#pragma once
// How the terrain quadtrees decide which of their boxes to draw. Their owner gives each
// strategy the eye every frame (Update) before asking about the boxes of the tree, and
// once its data file (Load). boxIndex is a box's place in the depth-first pre-order of
// the tree (a node, then its four children each fully before the next).
#include <string>

#include "core/GameObject.h"
#include "platform/D3DX9Math.h"

class CCulling : public CGameObject {
 public:
  ~CCulling() noexcept(false) override;

  virtual bool IsVisible(const D3DXVECTOR3 corners[8], unsigned short boxIndex) const = 0;
  virtual void Update(const D3DXVECTOR3& eye) = 0;
  // False when the strategy's data could not be had.
  virtual bool Load(std::string name) = 0;
};
