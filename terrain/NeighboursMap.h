#pragma once
// The edge table of the run-time refinement: per vertex the edges to larger vertex indices,
// each with the midpoint vertex made on it (0xFFFF: none yet), so that the two triangles of
// an edge share one midpoint. Loaded from name + "_TesselationNeighboursMap.dat".
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/TerrainVertex.h"

struct ST_EDGE_ENTRY {
  std::uint16_t m_nOther = 0xFFFF;  // the larger vertex; 0xFFFF in a padding entry
  std::uint16_t m_nMidpoint = 0xFFFF;
};
static_assert(sizeof(ST_EDGE_ENTRY) == 4);

class CNeighboursMap {
 public:
  static constexpr std::uint16_t NO_MIDPOINT = 0xFFFF;

  // Throws a CGameException naming the file when it is malformed.
  void Load(const std::string& name);
  // The midpoint slot of edge (a, b); an edge not in the table is added (without midpoint).
  std::uint16_t& FindMidpoint(std::uint16_t a, std::uint16_t b);
  void AddEdge(std::uint16_t a, std::uint16_t b);
  // Back to the loaded edges, none with a midpoint.
  void Reset();
  void Clear();

  // The builder: the edges of a face list ("Number of indices is zero" when empty), and its
  // file writer (throws when the file cannot be created).
  void Build(const std::vector<ST_INDEX>& faces);
  void Save(const std::string& fileName);

  std::size_t GetListCount() const { return m_Lists.size(); }
  const std::vector<ST_EDGE_ENTRY>& GetList(std::size_t vertex) const { return m_Lists[vertex]; }

 private:
  std::vector<std::vector<ST_EDGE_ENTRY>> m_Lists;
  // Per vertex the file had: the length of its list as loaded (or built).
  std::vector<std::uint32_t> m_BaseCounts;

  // The entry of edge (lo, hi) in the list of lo, or null.
  ST_EDGE_ENTRY* Find(std::uint16_t lo, std::uint16_t hi);
};
