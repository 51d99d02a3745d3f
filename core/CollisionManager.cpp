/*
 * Holds movers apart from obstacles in two stages. Rebuild thins out the registered obstacles,
 * files the rest into grid cells through their cell lists and gathers the static circles; Update
 * then refreshes the short list of movers near the eye. A resolve reads the mover's position,
 * takes the nine cells around it, lets ResolvePair push whichever side may move, and ends with
 * ApplyPosition. The grid, the near list and the candidate arrays hold plain pointers, so the
 * removal paths have to purge them. Init or StaticInit must come before AddObject and
 * RemoveObject, and Rebuild after the objects are registered.
 */
#include "core/CollisionManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CollideObject.h"
#include "core/PolygonTests.h"
#include "core/TruncateToInt.h"
#include "core/iCollideOwner.h"
#include "core/iCollisionCamera.h"
#include "core/iCollisionWorld.h"

namespace NCollisionDetection {

CollisionManager::CollisionManager() = default;

// Clear already empties the grid, so the second FreeGrid finds nothing left to free. The instance
// pointer is reset only if it names this manager, so destroying another one leaves it alone.
CollisionManager::~CollisionManager() noexcept(false) {
  Clear();
  FreeGrid();
  if (m_instance == this) m_instance = nullptr;
}

void CollisionManager::Init(float top, float left, float width, float depth, unsigned columns, unsigned rows,
                            int /*unused*/) {
  if (columns == 0 || rows == 0) throw CGameException("CollisionManager: Size must be non-zero", "CollideManager", 102);
  // The grid is sized from the area: a damaged terrain must not ask for gigabytes of cells.
  const double columnsNeeded = std::floor(static_cast<double>(width) / CELL_SIZE);
  const double rowsNeeded = std::floor(static_cast<double>(depth) / CELL_SIZE);
  // The cell counts are doubles, so their product cannot overflow an int before it is compared. An
  // area of 20480 x 20480 units needs 2048 * 2048 = 4194304 cells, exactly the limit, and is
  // accepted; one more column is refused.
  if (!std::isfinite(top) || !std::isfinite(left) || !std::isfinite(width) || !std::isfinite(depth) ||
      columnsNeeded * rowsNeeded > MAX_GRID_CELLS)
    throw CGameException("CollisionManager: the area at (" + std::to_string(left) + ", " + std::to_string(top) +
                             ") of " + std::to_string(width) + " x " + std::to_string(depth) +
                             " units is not finite or needs more than " + std::to_string(MAX_GRID_CELLS) + " cells",
                         "CollideManager", 102);
  // Only the extent is stored here; BuildGrid sizes the grid from it later. The Clear below
  // deletes the collide objects still alive, so objects for the new area must be created after
  // Init.
  m_fTop = top;
  m_fLeft = left;
  m_fWidth = width;
  m_fDepth = depth;
  m_Near.reserve(NEAR_RESERVE);
  Clear();
  m_bInitialised = true;
  m_fStep = COLLISION_STEP_MS;
}

// Sets no area: the extent of an earlier Init, or zero, stays in force for GridColumns, CellOf and
// BuildGrid.
void CollisionManager::StaticInit() {
  Clear();
  m_bInitialised = true;
  m_fStep = COLLISION_STEP_MS;
}

void CollisionManager::CheckInit() const {
  if (!m_bInitialised)
    throw CGameException("CollisionManager: You must call \"Init(...)\" before calling any method", "CollideManager",
                         230);
}

void CollisionManager::Clear() {
  // While this flag is set Forget returns at once, so the objects deleted below do not edit the
  // manager's lists one by one. The pointers and lists are therefore emptied here.
  m_bClearing = true;
  CollideObject* camera = m_pCameraObject;
  m_pCameraObject = nullptr;
  delete camera;
  // The list is swapped out first, so the loop walks a local copy while m_Objects is already
  // empty. Each entry is deleted, which requires that an object was registered no more than once.
  std::list<CollideObject*> objects;
  objects.swap(m_Objects);
  for (CollideObject* object : objects) delete object;
  // Objects that were never registered or were removed: the manager owns them too.
  std::list<CollideObject*>& all = CollideObject::AllObjects();
  while (!all.empty()) delete all.front();  // each destructor leaves the list
  m_pHeroObject = nullptr;
  m_Near.clear();
  m_StaticCircles.clear();
  m_LineCells.clear();
  FreeGrid();
  m_bInitialised = false;
  m_bClearing = false;
}

void CollisionManager::FreeGrid() {
  Cell* cells = m_Grid.Data();
  for (std::size_t i = 0; cells != nullptr && i < m_Grid.Count(); ++i) {
    std::free(cells[i].items);
    // Resetting the cell also zeroes its capacity, which BuildGrid counts up from, and clears the
    // pointer so that a repeated call frees nothing twice.
    cells[i] = Cell{};
  }
}

void CollisionManager::SetCameraObject(CollideObject* camera) {
  if (m_pCameraObject != nullptr && camera != nullptr && m_pCameraObject != camera) {
    CollideObject* old = m_pCameraObject;
    // The member is cleared before the delete and set to the new camera only after it, because the
    // old object's destructor reports back to the manager and could otherwise undo the new
    // assignment.
    m_pCameraObject = nullptr;
    delete old;  // a second camera collider replaces the first
  }
  m_pCameraObject = camera;
}

void CollisionManager::AddObject(CollideObject* object) {
  CheckInit();
  m_Objects.push_back(object);
  RebuildStaticCircles();
  m_Near.push_back(object);
}

// Unlinks the object without deleting it: it stays alive until its owner or Clear deletes it.
void CollisionManager::RemoveObject(CollideObject* object) {
  CheckInit();
  m_Objects.remove(object);
  RebuildStaticCircles();
  if (!object->IsStatic()) {
    const auto it = std::find(m_Near.begin(), m_Near.end(), object);
    if (it != m_Near.end()) m_Near.erase(it);
  }
  if (m_pHeroObject == object) m_pHeroObject = nullptr;
  DropFromCells(object);  // a removed object must not stay reachable through the grid
}

void CollisionManager::Forget(CollideObject* object) {
  if (m_bClearing) return;
  m_Objects.remove(object);
  m_Near.erase(std::remove(m_Near.begin(), m_Near.end(), object), m_Near.end());
  m_StaticCircles.erase(std::remove(m_StaticCircles.begin(), m_StaticCircles.end(), object), m_StaticCircles.end());
  if (m_pHeroObject == object) m_pHeroObject = nullptr;
  // The dying object gives up its camera or hero role first, so the contact lists touched next
  // belong to surviving objects. These two lists are enough while ResolvePair records contacts
  // just for movers of type 1.
  if (m_pCameraObject == object) m_pCameraObject = nullptr;
  if (m_pCameraObject != nullptr) m_pCameraObject->m_Contacts.remove(object);
  if (m_pHeroObject != nullptr) m_pHeroObject->m_Contacts.remove(object);
  DropFromCells(object);
}

// Finds the cells through the object's own list, so that list must still be intact, also when
// called during destruction. Entries are compacted in order: A, B, C without B becomes A, C with
// used at 2. The capacity stays, so an emptied cell still counts as occupied and merely costs an
// empty pass.
void CollisionManager::DropFromCells(CollideObject* object) {
  for (const CellCoord& c : object->GetCells()) {
    Cell* cell = m_Grid.At(c.column, c.row);
    if (cell == nullptr) continue;
    int kept = 0;
    for (int k = 0; k < cell->used; ++k)
      if (cell->items[k] != object) cell->items[kept++] = cell->items[k];
    cell->used = kept;
  }
}

void CollisionManager::Rebuild() {
  // Pruning comes first so that dropped obstacles are neither given room in the cells nor filed
  // into them.
  PruneEnclosed();
  BuildGrid();
  RebuildStaticCircles();
}

void CollisionManager::RebuildStaticCircles() {
  m_StaticCircles.clear();
  for (CollideObject* o : m_Objects)
    if (o->HasCircle() && !o->HasPolygon() && o->IsStatic()) m_StaticCircles.push_back(o);
}

int CollisionManager::GridColumns() const { return TruncateToInt(m_fWidth / CELL_SIZE); }
int CollisionManager::GridRows() const { return TruncateToInt(m_fDepth / CELL_SIZE); }

// Works in two passes over the same cell lists: the first counts the entries per cell, the second
// fills arrays of exactly that size. A cell named by three objects gets capacity 3 and ends with
// used at 3. The lists must not change between the passes, or the writes would overrun the array.
void CollisionManager::BuildGrid() {
  FreeGrid();
  const int columns = std::max(0, TruncateToInt(m_fWidth) / 10);
  const int rows = std::max(0, TruncateToInt(m_fDepth) / 10);
  m_Grid.Resize(columns, rows);
  for (CollideObject* o : m_Objects)
    for (const CellCoord& c : o->GetCells())
      if (Cell* cell = m_Grid.At(c.column, c.row)) ++cell->capacity;
  Cell* cells = m_Grid.Data();
  for (std::size_t i = 0; i < m_Grid.Count(); ++i) {
    if (cells[i].capacity <= 0) continue;
    // Allocated with malloc because FreeGrid releases it with std::free.
    cells[i].items = static_cast<CollideObject**>(std::malloc(sizeof(CollideObject*) * cells[i].capacity));
    if (cells[i].items == nullptr) throw std::bad_alloc();
  }
  for (CollideObject* o : m_Objects)
    for (const CellCoord& c : o->GetCells())
      if (Cell* cell = m_Grid.At(c.column, c.row)) cell->items[cell->used++] = o;
}

void CollisionManager::PruneEnclosed() {
  std::vector<CollideObject*> candidates;
  for (CollideObject* o : m_Objects) {
    const int t = o->GetType();
    if (o->HasPolygon() && t != 0 && t != 1 && t != 2 && t != 3) candidates.push_back(o);
  }
  std::vector<bool> marked(candidates.size(), false);
  std::vector<CollideObject*> removal;
  for (CollideObject* a : candidates) {
    const D3DXVECTOR3 pa = a->GetPosition();
    for (std::size_t j = 0; j < candidates.size(); ++j) {
      CollideObject* b = candidates[j];
      const D3DXVECTOR3 pb = b->GetPosition();
      if (marked[j] || b == a) continue;
      if (std::fabs(pa.x - pb.x) > 200.0f || std::fabs(pa.z - pb.z) > 200.0f) continue;
      if (pa.x - pb.x < 0.00001f && pa.z - pb.z < 0.00001f) continue;
      const Polygon& outline = *b->GetOutline();
      const Vertex* v = outline.Current();
      bool allInside = true;
      for (unsigned k = 0; k + 1 < outline.Size() && allInside; ++k, v = v->Cw()) {
        // Outline points are relative to their owner, so b's vertex is shifted to world
        // coordinates before it is tested against a's outline placed at pa. With b at x 100, z 40,
        // the vertex (-3, 2) becomes (97, 42).
        const Point world(pb.x + v->x, pb.z + v->y);
        allInside = WindingContains(Point(pa.x, pa.z), Point(), *a->GetOutline(), world);
      }
      if (allInside) {
        // The mark keeps b from being queued for removal twice when several outlines enclose it. A
        // marked object can itself still enclose others, since removal waits until the loops are
        // done.
        marked[j] = true;
        removal.push_back(b);
        break;
      }
    }
  }
  for (CollideObject* o : removal) RemoveObject(o);
}

bool CollisionManager::EditorEnabled() const { return m_pWorld != nullptr && m_pWorld->IsEditorEnabled(); }

void CollisionManager::Update(float elapsedMs) {
  if (EditorEnabled()) return;
  CUpdateObject::Update(elapsedMs);
  D3DXVECTOR3 eye(0, 0, 0);
  if (m_pCamera != nullptr)
    eye = m_pCamera->GetEye();
  else if (m_pCameraObject != nullptr)
    eye = m_pCameraObject->GetPosition();
  m_Near.clear();
  for (CollideObject* o : m_Objects) {
    if (o->IsStatic()) continue;
    // The position is synchronised before the distance test, so the choice rests on where the
    // object is now. The limit is exclusive: a mover exactly 300 units away on either axis is left
    // out.
    o->SyncPosition();
    const D3DXVECTOR3 p = o->GetPosition();
    if (std::fabs(eye.x - p.x) < NEAR_BOX && std::fabs(eye.z - p.z) < NEAR_BOX) m_Near.push_back(o);
  }
}

// Rows grow as z falls, because row 0 lies at the top edge. With left 100 and top 500, the
// position x 125, z 487 gives column 2, row 1. Truncation also maps a strip of just under 10 units
// outside the left and top edges to index 0: x 95 gives -0.5 and so column 0.
CellCoord CollisionManager::CellOf(float x, float z) const {
  return {TruncateToInt((x - m_fLeft) / CELL_SIZE), TruncateToInt((m_fTop - z) / CELL_SIZE)};
}

// The empty cell is one shared member that is reset on each miss, so callers must not store
// anything in it.
Cell* CollisionManager::CellAt(int column, int row) {
  Cell* cell = m_Grid.At(column, row);
  if (cell != nullptr) return cell;
  m_EmptyCell = Cell{};  // outside the grid: nothing to collide with
  return &m_EmptyCell;
}

void CollisionManager::CollectLineCells(int c0, int r0, int c1, int r1, std::vector<CellCoord>& out) const {
  const int columns = GridColumns();
  const int rows = GridRows();
  if (c0 < 0 || c1 < 0 || r0 < 0 || r1 < 0 || c0 >= columns || c1 >= columns || r0 >= rows || r1 >= rows) return;
  const auto add = [&out](int c, int r) {
    const CellCoord cell{c, r};
    // The list can already hold cells from earlier lines, so each cell is looked up first. A
    // duplicate in an object's cell list would file that object twice in the same cell.
    if (std::find(out.begin(), out.end(), cell) == out.end()) out.push_back(cell);
  };
  const int dc = std::abs(c1 - c0);
  const int dr = std::abs(r1 - r0);
  const int sc = (c1 > c0) - (c1 < c0);
  const int sr = (r1 > r0) - (r1 < r0);
  const bool steep = dr > dc;
  const int longer = steep ? dr : dc;
  const int shorter = steep ? dc : dr;
  int c = c0;
  int r = r0;
  // Steps along the longer axis and moves on the shorter one whenever the error reaches zero. From
  // (0, 0) to (4, 2) the error starts at 2 * 2 - 4 = 0 and the cells are (0,0), (1,1), (2,1),
  // (3,2), (4,2). Equal ends skip the loop and add just that one cell.
  int error = 2 * shorter - longer;
  for (int i = 0; i < longer; ++i) {
    add(c, r);
    while (error >= 0 && shorter > 0) {
      if (steep)
        c += sc;
      else
        r += sr;
      error -= 2 * longer;
    }
    if (steep)
      r += sr;
    else
      c += sc;
    error += 2 * shorter;
  }
  add(c1, r1);
}

int CollisionManager::SetNeighbourCells(CollideObject* object, int column, int row) {
  int n = 0;
  int occupied = 0;
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      Cell* cell = m_Grid.At(column + dc, row + dr);
      // Slots are filled row by row, so the mover's own cell is at index 4.
      object->m_apCells[n++] = cell;  // null outside the grid
      if (cell != nullptr && cell->capacity != 0) ++occupied;
    }
  }
  object->m_nCellCount = n;
  object->m_nOccupiedCells = occupied;
  return occupied;
}

void CollisionManager::FillNearMovers(CollideObject* object, bool skipFirst, bool skipHeroType) {
  Cell& near = object->m_NearMovers;
  near.used = 0;
  const D3DXVECTOR3 p = object->GetPosition();
  // The half-width of the search box grows with the squared radius: radius 0.5 gives 2.5 units,
  // radius 2 gives 40. A zero radius lists nothing, because the comparison is strict. Once the
  // array is full, later movers are ignored.
  const float box = 10.0f * object->GetRadiusSquared();
  for (std::size_t i = skipFirst ? 1 : 0; i < m_Near.size() && near.used < near.capacity; ++i) {
    CollideObject* e = m_Near[i];
    if (skipHeroType && e->GetType() == 1) continue;
    const D3DXVECTOR3 q = e->GetPosition();
    if (std::fabs(p.x - q.x) < box && std::fabs(p.z - q.z) < box) near.items[near.used++] = e;
  }
}

void CollisionManager::FillNearStaticCircles(CollideObject* object) {
  Cell& near = object->m_NearCircles;
  near.used = 0;
  const D3DXVECTOR3 p = object->GetPosition();
  const float box = 10.0f * object->GetRadiusSquared();
  for (CollideObject* e : m_StaticCircles) {
    if (near.used >= near.capacity) break;
    const D3DXVECTOR3 q = e->GetPosition();
    // The circle's own radius widens the box, so a large circle is found although its centre is
    // far off: a mover of radius 1 and a circle of radius 4 are paired below 14 units on each
    // axis.
    if (std::fabs(p.x - q.x) < box + e->GetRadius() && std::fabs(p.z - q.z) < box + e->GetRadius())
      near.items[near.used++] = e;
  }
}

void CollisionManager::ResolvePair(const Cell& candidates, CollideObject* mover) {
  for (int i = 0; i < candidates.used; ++i) {
    CollideObject* c = candidates.items[i];
    if (c == nullptr || c == mover) continue;
    // An obstacle may be filed in several of the nine neighbour cells; once it has pushed a mover
    // of type 1 it is not applied again in the same resolve.
    if (mover->GetType() == 1 &&
        std::find(mover->m_Contacts.begin(), mover->m_Contacts.end(), c) != mover->m_Contacts.end())
      continue;
    // Obstacles of type 100 act on type 0 alone; the next line keeps the same rule when the type
    // 100 object is the mover.
    if (mover->GetType() != 0 && c->GetType() == 100) continue;
    if (mover->GetType() == 100 && c->GetType() != 0) continue;
    const bool moverStatic = mover->IsStatic();
    const bool otherStatic = c->IsStatic();
    if (moverStatic && otherStatic) continue;
    // PushOutOfPolygon moves its first argument out of the second, so the side that may move is
    // passed first, which can be the candidate instead of the mover. When both have polygons and
    // both can move, their circles are separated instead.
    if (mover->HasPolygon() && c->HasPolygon()) {
      if (moverStatic)
        CollideObject::PushOutOfPolygon(*c, *mover);
      else if (otherStatic)
        CollideObject::PushOutOfPolygon(*mover, *c);
      else
        CollideObject::SeparateCircles(*mover, *c);
    } else if (mover->HasPolygon()) {
      if (!otherStatic)
        CollideObject::PushOutOfPolygon(*c, *mover);
      else
        CollideObject::SeparateCircles(*c, *mover);
    } else if (c->HasPolygon()) {
      if (!moverStatic) {
        if (CollideObject::PushOutOfPolygon(*mover, *c) && mover->GetType() == 1) {
          // The contact is stored only after an actual push, so an obstacle that did not move the
          // mover is tested again if another cell lists it.
          mover->m_Contacts.push_back(c);
          mover->m_bContact = true;
        }
      } else {
        CollideObject::SeparateCircles(*mover, *c);
      }
    } else {
      CollideObject::SeparateCircles(*mover, *c);
    }
  }
}

void CollisionManager::ResolveAgainstCells(CollideObject* object) {
  object->SyncPosition();
  const D3DXVECTOR3 p = object->GetPosition();
  const CellCoord cell = CellOf(p.x, p.z);
  SetNeighbourCells(object, cell.column, cell.row);
  // Old contacts must go before the pairs are resolved, as ResolvePair skips obstacles already in
  // this list.
  object->m_Contacts.clear();
  object->m_bContact = false;
  if (object->m_nOccupiedCells > 0)
    for (int i = 0; i < CollideObject::NEIGHBOUR_CELLS; ++i)
      if (object->m_apCells[i] != nullptr) ResolvePair(*object->m_apCells[i], object);
  // Listed after the cell pushes, so the search box is centred on the position they left behind.
  FillNearMovers(object, true, false);
}

void CollisionManager::ResolveHero(CollideObject* object) {
  if (EditorEnabled() || object == nullptr) return;
  ResolveAgainstCells(object);
  // ResolveUnit has no such step: the static circles are gathered for this resolve alone.
  FillNearStaticCircles(object);
  if (object->m_NearMovers.used > 0) ResolvePair(object->m_NearMovers, object);
  if (object->m_NearCircles.used > 0) ResolvePair(object->m_NearCircles, object);
  object->ApplyPosition();
  // Zeroing the counts makes the pointers left in the arrays unreachable, so an object deleted
  // before the next resolve is not read through them.
  object->m_NearMovers.used = 0;
  object->m_NearCircles.used = 0;
}

void CollisionManager::ResolveUnit(CollideObject* object) {
  if (EditorEnabled() || object == nullptr) return;
  // ResolvePair may have moved candidates as well as the mover it was called for, so positions of
  // the near objects are applied before this unit is synchronised. This happens even if the unit
  // itself is not near.
  for (CollideObject* o : m_Near) o->ApplyPosition();
  // Units outside the near list are not resolved at all, so the last Update decides which ones
  // collide.
  if (std::find(m_Near.begin(), m_Near.end(), object) == m_Near.end()) return;
  ResolveAgainstCells(object);
  if (object->m_NearMovers.used > 0) ResolvePair(object->m_NearMovers, object);
  object->ApplyPosition();
  object->m_NearMovers.used = 0;
  object->m_NearCircles.used = 0;
}

}  // namespace NCollisionDetection
