#pragma once
// The ground-plane shape of one object of the world map: a circle, a polygon outline, or
// both, centred on the owner's position. Obstacles (houses, towns, NPCs, trees) and movers
// (the hero, world units, the camera) all have one; the collision manager combines the
// shape tests and pushes below.
//
// Types: 0 world units and the hero's walking figure, 1 the hero and the camera,
// 2 town animations, 3 NPCs and scripted objects, 100 obstacles made from a model's
// outline, 110 trees, tree masses and editor contours.
//
// Outlines are relative to the owner, world x in a point's x and world z in its y, and
// clockwise (inside to the right of each edge, x to the right and z upward). SetPolygon
// turns counter-clockwise outlines around, drops repeated points, and refuses outlines
// that are not simple (fewer than three distinct points, no area, crossing edges).
#include <list>
#include <memory>
#include <vector>

#include "core/CollisionCell.h"
#include "core/FixedVector.h"
#include "core/GameObject.h"
#include "core/Triangulate.h"
#include "platform/D3DX9Math.h"

class iCollideOwner;

namespace NCollisionDetection {

class CameraPositionObject;

class CollideObject : public CGameObject {
 public:
  static constexpr int NEAR_CAPACITY = 64;
  static constexpr int CELL_POINTERS = 100;
  static constexpr int NEIGHBOUR_CELLS = 9;
  static constexpr unsigned CONTACT_EDGE_CAPACITY = 150;
  static constexpr float CAMERA_RADIUS = 1.555f;

  // An object of the world map. Registered objects are added to the collision manager
  // (which must be initialised then).
  CollideObject(iCollideOwner* owner, bool isStatic, int type, bool registerIt, bool cameraStop);
  // The camera's object: follows the camera's eye through an owner of its own and becomes
  // the manager's camera object (not registered).
  explicit CollideObject(int type);
  ~CollideObject() noexcept(false) override;

  // (x offset, z offset) points from the owner. False (and no polygon) for an outline that
  // is not simple.
  bool SetPolygon(const D3DXVECTOR2* points, unsigned count);
  // (x, z) of each point; the closing edge's cells are not marked.
  bool SetPolygon(const D3DXVECTOR3* points, unsigned count);
  // A copy of an existing outline; marks no cells.
  bool SetPolygon(const Polygon& polygon);
  void ClearPolygon();
  void SetRadius(float r);
  void ClearCircle() { m_bCircle = false; }
  void SetHeight(float h) { m_fHeight = h; }
  float GetHeight() const { return m_fHeight; }
  float GetRadius() const { return m_fRadius; }
  float GetRadiusSquared() const { return m_fRadiusSq; }
  int GetType() const { return m_nType; }
  iCollideOwner* GetOwner() const { return m_pOwner; }
  bool IsStatic() const { return m_bStatic; }
  bool HasPolygon() const { return m_bPolygon; }
  bool HasCircle() const { return m_bCircle; }
  bool IsCameraStop() const { return m_bCameraStop; }
  const Polygon* GetOutline() const { return m_pOutline; }
  const PolygonList& GetPieces() const { return m_Pieces; }
  const std::vector<CellCoord>& GetCells() const { return m_Cells; }
  CameraPositionObject* GetCameraOwner() const { return m_pCameraOwner.get(); }

  void SyncPosition();
  void SetPosition(const D3DXVECTOR3& v);
  void Move(const D3DXVECTOR3& d);
  D3DXVECTOR3 GetPosition() const { return m_vPosition; }
  void ApplyPosition();
  // The owner's position before its last move (the object's own without an owner).
  D3DXVECTOR3 GetOwnerPreviousPosition() const;
  void SetExtra(float v) { m_fExtra = v; m_bMoved = true; }
  void AddExtra(float v) { m_fExtra += v; m_bMoved = true; }
  float GetExtra() const { return m_fExtra; }

  static bool CirclesOverlap(const CollideObject& a, const CollideObject& b);
  // This object is the obstacle, `mover` the object tested against it.
  bool Intersects(const CollideObject& mover) const;
  bool IntersectsForCamera(const CollideObject& camera) const;
  bool ContainsPoint(const D3DXVECTOR3& p) const;
  bool ContainsPointInCircle(const Point& relative) const;
  const Polygon* FindPiece(const Point& relative, float margin) const;
  static bool TouchesPolygon(const Polygon& polygon, const Point& p, float r);
  D3DXVECTOR3 PushVector(const CollideObject& mover);
  // Pushes the mover a out of the obstacle b; true when it moved.
  static bool PushOutOfPolygon(CollideObject& a, CollideObject& b);
  static bool SeparateCircles(CollideObject& a, CollideObject& b);

  // Every collide object alive, in creation order.
  static std::list<CollideObject*>& AllObjects();
  static int LiveCount() { return s_nLive; }

  // The manager's working state for this object during a resolve.
  bool m_bContact = false;
  std::list<CollideObject*> m_Contacts;
  Cell* m_apCells[CELL_POINTERS] = {};
  int m_nCellCount = 0;      // cell pointers in use
  int m_nOccupiedCells = 0;  // of those, cells with objects
  CollideObject* m_aNearMoverItems[NEAR_CAPACITY] = {};
  CollideObject* m_aNearCircleItems[NEAR_CAPACITY] = {};
  Cell m_NearMovers{m_aNearMoverItems, NEAR_CAPACITY, 0};
  Cell m_NearCircles{m_aNearCircleItems, NEAR_CAPACITY, 0};
  CFixedVector<Edge> m_ContactEdges;
  CFixedVector<Point> m_CornerContacts;

 private:
  bool SetOutline(std::vector<Point> points, bool markCells, bool markClosingEdge);
  void AdoptOutline(std::unique_ptr<Polygon> outline);
  void MarkEdgeCells(const Point& from, const Point& to);
  D3DXVECTOR3 CirclePushVector(const CollideObject& mover) const;
  D3DXVECTOR3 PolygonPushVector(const CollideObject& mover);
  void UpdateContactEdges(const CollideObject& mover, const Point& cur, const Point& prev);

  PolygonList m_Pieces;
  std::unique_ptr<Polygon> m_pOwnOutline;  // the outline when it is not itself the only piece
  Polygon* m_pOutline = nullptr;
  bool m_bPolygon = false;
  bool m_bCircle = true;
  std::vector<CellCoord> m_Cells;
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  float m_fExtra = 0.0f;
  bool m_bCameraStop = false;
  float m_fRadius = 0.0f;
  float m_fRadiusSq = 0.0f;
  bool m_bStatic = false;
  iCollideOwner* m_pOwner = nullptr;
  std::unique_ptr<CameraPositionObject> m_pCameraOwner;
  int m_nType = 0;
  bool m_bApplied = false;
  bool m_bMoved = false;
  float m_fHeight = 0.0f;

  static inline int s_nLive = 0;
};

}  // namespace NCollisionDetection
