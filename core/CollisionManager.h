#pragma once
// Keeps the movers of the world map (the hero, the world units, the camera) out of the
// map's obstacles and out of each other, in the ground plane (world x and z).
//
// Obstacles with outlines are filed into a grid of 10 x 10-unit cells; the movers near the
// camera are kept in a short near list rebuilt by every Update. The hero and each world
// unit call ResolveHero / ResolveUnit from their fixed steps, the camera calls
// ResolveCamera after it recalculated its view. The camera is not pushed sideways: it is
// pulled closer to its target until its collide object is clear.
//
// The manager owns every collide object: Clear (and the destructor) deletes the camera's
// object, every registered one and every other collide object still alive. An owner may
// also delete its object earlier: the object then leaves every list and cell of the
// manager.
//
// Cells outside the grid count as empty, whatever position a mover or an outline has.
#include <list>
#include <vector>

#include "core/Array2D.h"
#include "core/CollisionCell.h"
#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

class iCollisionCamera;
class iCollisionWorld;

namespace NCollisionDetection {

class CollideObject;

class CollisionManager : public CSingleton<CollisionManager>, public CUpdateObject {
 public:
  // One sixty-fourth of the game's fixed step; the manager has nothing to do per step.
  static constexpr float COLLISION_STEP_MS = 0.5208333f;
  static constexpr float CELL_SIZE = 10.0f;
  // The most grid cells an area may need: 64 MB of cells, a square of about 20 km a side.
  static constexpr int MAX_GRID_CELLS = 1 << 22;
  static constexpr int NEAR_RESERVE = 300;
  static constexpr float NEAR_BOX = 300.0f;
  // The camera is pulled in at most this many passes per push-out (a pass shrinks the
  // distance by at least 0.01, so real scenes need far fewer).
  static constexpr int MAX_CAMERA_PASSES = 20000;

  CollisionManager();
  ~CollisionManager() noexcept(false) override;

  // The area is {top z, left x, width along x, depth along z}. Zero columns or rows throw
  // "CollisionManager: Size must be non-zero" and change nothing, as does an area that is
  // not finite or would need more than MAX_GRID_CELLS cells; the counts and the last int
  // are otherwise unused (cells are always 10 x 10 units).
  void Init(float top, float left, float width, float depth, unsigned columns, unsigned rows, int unused);
  void StaticInit();
  void CheckInit() const;
  void Clear();

  void AddObject(CollideObject* object);
  void RemoveObject(CollideObject* object);
  // Called by a collide object that is being deleted: no list, grid cell or contact list
  // of the manager keeps pointing at it.
  void Forget(CollideObject* object);
  // After all objects of a continent exist: drop enclosed outlines, build the grid, refile
  // the static circles.
  void Rebuild();
  void PruneEnclosed();
  void BuildGrid();
  void RebuildStaticCircles();

  void Update(float elapsedMs) override;
  void FixedUpdate() override {}

  void ResolveHero(CollideObject* object);
  void ResolveUnit(CollideObject* object);
  void ResolveCamera();
  void ResolvePair(const Cell& candidates, CollideObject* mover);
  void PushCameraOut(const Cell& candidates);

  // The cells of the integer line from (c0, r0) to (c1, r1), appended to `out` when not yet
  // there (the end cell last). Nothing is added when an end lies outside the grid.
  void CollectLineCells(int c0, int r0, int c1, int r1, std::vector<CellCoord>& out) const;
  // The cell of a world position (truncated toward zero, as the grid is addressed).
  CellCoord CellOf(float x, float z) const;
  // The grid cell, or an empty cell outside the grid.
  Cell* CellAt(int column, int row);

  // Services of the layers above; without a world every resolve runs as on a world level
  // on screen with the editor off, without a camera the camera resolve does nothing.
  void SetCamera(iCollisionCamera* camera) { m_pCamera = camera; }
  void SetWorld(iCollisionWorld* world) { m_pWorld = world; }
  iCollisionCamera* GetCamera() const { return m_pCamera; }

  void SetHeroObject(CollideObject* hero) { m_pHeroObject = hero; }
  CollideObject* GetHeroObject() const { return m_pHeroObject; }
  CollideObject* GetCameraObject() const { return m_pCameraObject; }
  // Called by the camera's collide object when it is made (and when it is deleted).
  void SetCameraObject(CollideObject* camera);

  float GetTop() const { return m_fTop; }
  float GetLeft() const { return m_fLeft; }
  float GetWidth() const { return m_fWidth; }
  float GetDepth() const { return m_fDepth; }
  // The grid's extent that outline cells are checked against.
  int GridColumns() const;
  int GridRows() const;
  bool IsInitialised() const { return m_bInitialised; }

  const std::list<CollideObject*>& Objects() const { return m_Objects; }
  const std::vector<CollideObject*>& NearList() const { return m_Near; }
  const std::vector<CollideObject*>& StaticCircles() const { return m_StaticCircles; }
  const std::vector<CellCoord>& LineCells() const { return m_LineCells; }

  float m_fCameraDistance = 0.0f;     // the working distance of the camera push-out
  float m_fCameraMinDistance = 0.0f;  // the closest the camera gets before it rises
  int m_nScanStatus = 0;              // lives on from push-out to push-out

 private:
  bool EditorEnabled() const;
  // Fills the mover's nine neighbour cells around (column, row); returns the occupied count.
  int SetNeighbourCells(CollideObject* object, int column, int row);
  void FillNearMovers(CollideObject* object, bool skipFirst, bool skipHeroType);
  void FillNearStaticCircles(CollideObject* object);
  // The first part of a mover's resolve: its position and neighbour cells taken afresh, its
  // contacts forgotten, the pushes of the polygons in those cells, and its near movers listed.
  void ResolveAgainstCells(CollideObject* object);
  void PlaceCameraObjectAtEye();
  void RecalculateCamera();
  void FreeGrid();
  void DropFromCells(CollideObject* object);

  float m_fTop = 0.0f;
  float m_fLeft = 0.0f;
  float m_fWidth = 0.0f;
  float m_fDepth = 0.0f;
  CArray2D<Cell> m_Grid;
  CollideObject* m_pCameraObject = nullptr;
  CollideObject* m_pHeroObject = nullptr;
  bool m_bInitialised = false;
  bool m_bClearing = false;
  std::list<CollideObject*> m_Objects;
  std::vector<CellCoord> m_LineCells;
  std::vector<CollideObject*> m_Near;
  std::vector<CollideObject*> m_StaticCircles;
  iCollisionCamera* m_pCamera = nullptr;
  iCollisionWorld* m_pWorld = nullptr;
  Cell m_EmptyCell;
};

}  // namespace NCollisionDetection
