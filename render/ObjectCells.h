#pragma once
// A square grid of cells over the height map that sorts objects with boxes by where they
// stand, so that only the objects in cells the camera sees need attention each frame.
//
// Life of the cells: Init lays the grid over the map's x and z extent, Add puts each
// object into every cell that one of its box corners falls in (objects whose box is very
// large go to a list of their own instead), and Finish keeps only the cells that hold
// objects as a list of entries and drops the grid. Update then marks the entries the camera
// sees (at most once per engine frame) and collects the visible large objects. A static
// list beside them is kept for the owner, who fills and reads it. Update(dt) and Render
// pass on to the objects of the visible entries, entry by entry, then to the visible large
// objects: an object standing in two visible entries gets the call twice.
//
// The cells never own their objects. An object that goes away must be taken out with
// Remove, so that no list keeps a pointer to it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"
#include "render/BackBufferTexture.h"
#include "render/CalcBoxCorners.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/RenderObject.h"
#include "render/iHeightMap.h"
#include "script/Table.h"

// The limits of the cells.
class ObjectCellsServices {
 public:
  // The most cells per side a script may ask for: the grid is Size x Size cells.
  static constexpr int MAX_SIZE = 256;
};

template <class T>
class ObjectCells : public CUpdateObject {
 public:
  struct ST_CELL_ENTRY {
    D3DXVECTOR3 m_Corners[8];
    D3DXVECTOR3 m_vCentre{0, 0, 0};
    std::vector<T*> m_Objects;  // each object once
    bool m_bVisible = false;
  };
  struct ST_LARGE_OBJECT {
    D3DXVECTOR3 m_Corners[8];
    D3DXVECTOR3 m_vCentre{0, 0, 0};
    T* m_pObject = nullptr;
  };

  ObjectCells() : CUpdateObject(std::string(), nullptr) {}
  ~ObjectCells() noexcept(false) override = default;
  ObjectCells(const ObjectCells&) = delete;
  ObjectCells& operator=(const ObjectCells&) = delete;

  // Lays the grid out. With a name, the script table ObjectCells[name] may give Size and
  // Distance (a missing entry keeps size; a non-table ObjectCells throws); without a name
  // size stands. The cells cover the installed height map's extent (iHeightMap); without a
  // map the grid has no cells.
  void Init(int size, const std::string& name) {
    int cells = size;
    if (!name.empty()) {
      nScript::Table all("ObjectCells");
      if (all.GetType(name.c_str()) == LUA_TTABLE) {
        const nScript::Table entry = all.GetTable(name.c_str());
        cells = ScriptSize(entry.GetNumber("Size"));
        const float distance = entry.GetNumber("Distance");
        m_fDistanceSq = std::isfinite(distance) ? distance * distance : 0.0f;
      }
    }
    m_nSize = std::clamp(cells, 0, ObjectCellsServices::MAX_SIZE);
    m_Grid.clear();
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    const bool haveMap = iHeightMap::GetMapExtent(minX, maxX, minZ, maxZ);
    // A grid over nothing (no map, an empty or broken extent) has no cells.
    if (!haveMap || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ) ||
        !(maxX > minX) || !(maxZ > minZ)) {
      m_nSize = 0;
    }
    m_fOriginX = minX;
    m_fOriginZ = minZ;
    if (m_nSize == 0) return;
    m_fCellWidth = (maxX - minX) / static_cast<float>(m_nSize);
    m_fCellDepth = (maxZ - minZ) / static_cast<float>(m_nSize);
    m_Grid.resize(static_cast<std::size_t>(m_nSize) * static_cast<std::size_t>(m_nSize));
    for (int i = 0; i < m_nSize; ++i) {
      for (int k = 0; k < m_nSize; ++k) {
        ST_GRID_CELL& cell = Cell(i, k);
        cell.m_Corners[0] = D3DXVECTOR3(static_cast<float>(i) * m_fCellWidth + minX, 0,
                                        static_cast<float>(k) * m_fCellDepth + minZ);
        cell.m_Corners[7] = D3DXVECTOR3(static_cast<float>(i + 1) * m_fCellWidth + minX, 0,
                                        static_cast<float>(k + 1) * m_fCellDepth + minZ);
      }
    }
  }

  // Records the object; a large box (diagonal over 1000 units with flag, over 2000
  // without) goes to the large objects, any other into the cells its corners fall in. After
  // Finish (or without Init) there are no cells to fall in.
  void Add(T* object, const D3DXVECTOR3 corners[8], bool flag) {
    const D3DXVECTOR3 d = corners[0] - corners[7];
    const float diagonalSq = d.x * d.x + d.y * d.y + d.z * d.z;
    if ((flag && diagonalSq > 1000000.0f) || (!flag && diagonalSq > 4000000.0f)) {
      AddLarge(object, corners);
      return;
    }
    m_AllObjects.push_back(object);
    if (m_Grid.empty()) return;
    for (int j = 0; j < 8; ++j) {
      const D3DXVECTOR3& c = corners[j];
      // Truncation toward zero: a corner less than one cell before the low edge counts in
      // the first cell; the comparisons also keep NaN and huge values out of the indices.
      const float fi = (c.x - m_fOriginX) / m_fCellWidth;
      const float fk = (c.z - m_fOriginZ) / m_fCellDepth;
      if (!(fi > -1.0f && fi < static_cast<float>(m_nSize)) || !(fk > -1.0f && fk < static_cast<float>(m_nSize)))
        continue;
      ST_GRID_CELL& cell = Cell(static_cast<int>(fi), static_cast<int>(fk));
      if (c.y < cell.m_Corners[0].y)
        cell.m_Corners[0].y = c.y;
      else if (c.y > cell.m_Corners[7].y)
        cell.m_Corners[7].y = c.y;
      if (cell.m_Members.insert(object).second) cell.m_Order.push_back(object);
    }
  }

  // Records the object as a large one with the given box, whatever its size (objects whose
  // look moves, so that their cell says nothing about where they are seen).
  void AddLarge(T* object, const D3DXVECTOR3 corners[8]) {
    m_AllObjects.push_back(object);
    ST_LARGE_OBJECT large;
    std::copy(corners, corners + 8, large.m_Corners);
    large.m_vCentre = Centre(corners);
    large.m_pObject = object;
    m_LargeObjects.push_back(large);
  }

  // Turns the cells that hold objects into entries (x index outer, z index inner) and drops
  // the grid.
  void Finish() {
    for (int i = 0; i < static_cast<int>(m_Grid.empty() ? 0 : m_nSize); ++i) {
      for (int k = 0; k < m_nSize; ++k) {
        ST_GRID_CELL& cell = Cell(i, k);
        if (cell.m_Order.empty()) continue;
        ST_CELL_ENTRY entry;
        entry.m_Objects = cell.m_Order;
        CalcBoxCorners(cell.m_Corners[0], cell.m_Corners[7], entry.m_Corners);
        entry.m_vCentre = Centre(entry.m_Corners);
        m_Entries.push_back(std::move(entry));
      }
    }
    m_Grid.clear();
    m_Grid.shrink_to_fit();
  }

  // Marks the entries the camera sees (within the distance limit, when there is one, and
  // inside the view volume) and collects the large objects inside the view volume. A second
  // call in the same engine frame does nothing.
  void Update() {
    const std::uint32_t* frame = CBackBufferTexture::s_pFrameCounter;
    if (frame != nullptr && static_cast<std::int64_t>(*frame) == m_nLastUpdateFrame) return;
    const CFrustum* frustum = CRenderObject::s_pFrustum;
    const CCamera* camera = CRenderObject::s_pCamera;
    for (ST_CELL_ENTRY& entry : m_Entries) {
      if (m_fDistanceSq > 0.0f && camera != nullptr) {
        const float dx = camera->m_vPosition.x - entry.m_vCentre.x;
        const float dz = camera->m_vPosition.z - entry.m_vCentre.z;
        entry.m_bVisible = dx * dx + dz * dz < m_fDistanceSq && BoxVisible(frustum, entry.m_Corners);
      } else {
        entry.m_bVisible = BoxVisible(frustum, entry.m_Corners);
      }
    }
    m_VisibleLargeObjects.clear();
    for (const ST_LARGE_OBJECT& large : m_LargeObjects)
      if (BoxVisible(frustum, large.m_Corners)) m_VisibleLargeObjects.push_back(large.m_pObject);
    if (frame != nullptr) m_nLastUpdateFrame = static_cast<std::int64_t>(*frame);
  }

  // The visibility pass, then Update(dt) of the objects of the visible entries and of the
  // visible large objects.
  void Update(float elapsedMs) override {
    Update();
    if constexpr (std::is_base_of_v<CUpdateObject, T>) ForVisible([elapsedMs](T* object) { object->Update(elapsedMs); });
  }
  // The visibility pass (skipped when Update ran this frame), then Render of the same objects
  // in the same order.
  void Render() override {
    Update();
    if constexpr (std::is_base_of_v<CUpdateObject, T>) ForVisible([](T* object) { object->Render(); });
  }

  // Forgets the entries with their object lists; the objects themselves stay.
  void ClearCells() { m_Entries.clear(); }
  // ClearCells, then forgets every object and the grid: nothing is left to update or draw.
  void Clear() {
    ClearCells();
    m_AllObjects.clear();
    m_VisibleLargeObjects.clear();
    m_LargeObjects.clear();
    m_Static.clear();
    m_Grid.clear();
    m_nLastUpdateFrame = -1;
  }

  // Takes the object out of every list and cell (entries left empty stay).
  void Remove(T* object) {
    auto drop = [object](auto& list) { list.erase(std::remove(list.begin(), list.end(), object), list.end()); };
    drop(m_AllObjects);
    drop(m_VisibleLargeObjects);
    drop(m_Static);
    m_LargeObjects.erase(std::remove_if(m_LargeObjects.begin(), m_LargeObjects.end(),
                                        [object](const ST_LARGE_OBJECT& l) { return l.m_pObject == object; }),
                         m_LargeObjects.end());
    for (ST_CELL_ENTRY& entry : m_Entries) drop(entry.m_Objects);
    for (ST_GRID_CELL& cell : m_Grid) {
      if (cell.m_Members.erase(object) != 0) drop(cell.m_Order);
    }
  }

  const std::vector<ST_CELL_ENTRY>& GetEntries() const { return m_Entries; }
  const std::vector<T*>& GetAllObjects() const { return m_AllObjects; }
  const std::vector<T*>& GetVisibleLargeObjects() const { return m_VisibleLargeObjects; }
  const std::vector<ST_LARGE_OBJECT>& GetLargeObjects() const { return m_LargeObjects; }
  std::vector<T*>& GetStatic() { return m_Static; }
  int GetSize() const { return m_nSize; }
  float GetDistanceSq() const { return m_fDistanceSq; }
  float GetCellWidth() const { return m_fCellWidth; }
  float GetCellDepth() const { return m_fCellDepth; }
  bool HasGrid() const { return !m_Grid.empty(); }

 private:
  struct ST_GRID_CELL {
    D3DXVECTOR3 m_Corners[8];  // only 0 (the minimum) and 7 (the maximum) are kept up
    std::unordered_set<T*> m_Members;
    std::vector<T*> m_Order;  // the members in the order they came
  };

  // A script number as a cell count: truncated toward zero; NaN and negatives give 0.
  static int ScriptSize(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(ObjectCellsServices::MAX_SIZE)) return ObjectCellsServices::MAX_SIZE;
    return static_cast<int>(value);
  }
  static D3DXVECTOR3 Centre(const D3DXVECTOR3* corners) {
    return D3DXVECTOR3((corners[0].x + corners[3].x) * 0.5f, 0, (corners[0].z + corners[3].z) * 0.5f);
  }
  static bool BoxVisible(const CFrustum* frustum, const D3DXVECTOR3* corners) {
    return frustum == nullptr || frustum->IsBoxVisible(corners);
  }
  // By index, so that an object that takes itself out (Remove) while it is called leaves
  // the walk on the objects that remain.
  template <class Call>
  void ForVisible(Call call) {
    for (std::size_t e = 0; e < m_Entries.size(); ++e) {
      if (!m_Entries[e].m_bVisible) continue;
      for (std::size_t i = 0; e < m_Entries.size() && i < m_Entries[e].m_Objects.size(); ++i)
        call(m_Entries[e].m_Objects[i]);
    }
    for (std::size_t i = 0; i < m_VisibleLargeObjects.size(); ++i) call(m_VisibleLargeObjects[i]);
  }
  ST_GRID_CELL& Cell(int i, int k) {
    return m_Grid[static_cast<std::size_t>(i) * static_cast<std::size_t>(m_nSize) + static_cast<std::size_t>(k)];
  }

  std::vector<ST_CELL_ENTRY> m_Entries;
  std::vector<T*> m_AllObjects;
  std::vector<T*> m_VisibleLargeObjects;
  std::vector<ST_LARGE_OBJECT> m_LargeObjects;
  std::vector<T*> m_Static;
  std::vector<ST_GRID_CELL> m_Grid;  // [x index][z index], only between Init and Finish
  int m_nSize = 0;
  float m_fOriginX = 0.0f;
  float m_fOriginZ = 0.0f;
  float m_fCellWidth = 0.0f;
  float m_fCellDepth = 0.0f;
  float m_fDistanceSq = 0.0f;  // 0: no distance limit
  std::int64_t m_nLastUpdateFrame = -1;
};
