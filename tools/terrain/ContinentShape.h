#pragma once
// The ground of a described continent as a height function: a meadow at the ground height
// with a seeded roughness, rounded hills, valleys cut along segments, lakes sunk below the
// water (y = 0), and the sea on the low-x side beyond a wavy coast line.
#include "tools/terrain/ContinentDescription.h"

class CContinentShape {
 public:
  explicit CContinentShape(const CContinentDescription& description);

  float Height(float x, float z) const;
  // The ground that figures walk on (the height map): the drawn ground, except that under
  // the water it lies no deeper than the description's floor. The water hides the ground
  // under it, so the drawn sea bed may fall deeper than the walked one.
  float WalkHeight(float x, float z) const;
  // The unit normal of the height function (central differences over step metres).
  void Normal(float x, float z, float step, float normal[3]) const;

 private:
  float Roughness(float x, float z) const;
  float Lattice(int x, int z) const;

  const CContinentDescription& m_Description;
};
