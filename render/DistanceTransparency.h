#pragma once
// Fades 3D objects that come close to the camera, so that they do not hide what lies
// behind them. Each update measures the distance from the camera's eye to a point of each
// registered object and gives the object's (private) effect an alpha through its int
// parameter "dwTFactor" (the alpha in the top byte). Where the fading starts and ends are
// the effect's own float parameters "fTranspDist" (alpha 0 at or below it) and
// "fOpaqueDist" (alpha 255 at or beyond it); between them the alpha grows linearly.
//
// Entries are never removed one by one: the owner deletes this object before the objects.
#include <list>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

class CRenderObject3D;

class CDistanceTransparency : public CUpdateObject {
 public:
  struct ST_ENTRY {
    CRenderObject3D* m_pObject = nullptr;
    float m_fOpaqueDist = 0.0f;
    float m_fTranspDist = 0.0f;
    float m_fRange = 0.0f;  // opaque - transparent
  };

  CDistanceTransparency() = default;

  // Reads the two distances from the object's effect and appends the object. Throws when
  // the object or its effect is missing. A distance the effect does not declare reads 0.
  void Add(CRenderObject3D* object);
  // The fixed steps (none of its own), then the alpha of every entry in the order added.
  void Update(float elapsedMs) override;

  std::size_t GetCount() const { return m_Entries.size(); }

  // The point that is measured: the object's position plus the middle of its box in x and
  // z and 0.7 of the box's y span (the position alone when the object has no box).
  static D3DXVECTOR3 MeasuredPoint(CRenderObject3D* object);
  // 0 at or below the transparent distance, 255 at or beyond the opaque one, linear (cut
  // towards zero) between them.
  static int AlphaForDistanceSq(const ST_ENTRY& entry, float distanceSq);

 private:
  void Apply(const ST_ENTRY& entry, const D3DXVECTOR3& eye);

  std::list<ST_ENTRY> m_Entries;
};
