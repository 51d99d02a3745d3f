#pragma once
// A set of hex cells shown as glowing tiles on the ground: one 4 x 4 ground plane per
// flagged cell, scaled to the cell, all drawn with the view's effect. The tiles come from a
// pool made at construction; a set with more cells than the pool grows the pool.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"
#include "tactic/GexField.h"

class CGroundPlane;

class GexView : public CRenderObject {
 public:
  // The world (x, z) centre of a cell index.
  using CellCentre = std::function<D3DXVECTOR2(std::size_t)>;

  // Half the distance between two cell centres of one column.
  static constexpr float HEX_APOTHEM = CGexField::A;

  // tiles: the pool's size; effect: a shared effect, or none when empty. The last flag is
  // not used.
  GexView(unsigned tiles, const std::string& effect, bool unused = false);
  ~GexView() noexcept(false) override;
  GexView(const GexView&) = delete;
  GexView& operator=(const GexView&) = delete;

  // A tile on every flagged cell of the battle field (one byte per cell, in cell order);
  // without a field nothing is shown.
  void SetCells(const std::uint8_t* flags);
  // The same over any cell table: cellCount flags and where each cell's centre lies.
  void SetCells(const std::uint8_t* flags, std::size_t cellCount, const CellCentre& centreOf);
  // Flags of the battle field as the troops keep them; flags past the field are ignored.
  void SetCells(const bool* flags, std::size_t count);

  // The tiles in use, updated while the view is enabled.
  void Update(float elapsedMs) override;
  // The tiles in use, drawn with the view's effect while enabled and visible.
  void Render() override;
  // No tile in use; the view stays enabled and draws nothing until the next SetCells.
  void Hide() override;

  unsigned GetCount() const { return m_nCount; }
  std::size_t GetPoolSize() const { return m_Tiles.size(); }
  CGroundPlane* GetTile(std::size_t i) const { return i < m_Tiles.size() ? m_Tiles[i].get() : nullptr; }
  bool IsEnabled() const { return m_bEnabled; }

 protected:
  bool m_bEnabled = false;
  std::vector<std::unique_ptr<CGroundPlane>> m_Tiles;
  unsigned m_nCount = 0;

 private:
  void AddTile();
  // A tile on each cell below count that is flagged.
  void ShowCells(std::size_t count, const std::function<bool(std::size_t)>& flagged, const CellCentre& centreOf);
  // The field's cell centres, and how many of count flags lie on it (0 without a field).
  static CellCentre FieldCentres(std::size_t* count);
};
