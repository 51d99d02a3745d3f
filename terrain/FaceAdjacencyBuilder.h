#pragma once
// The face finder's adjacency records (the ".arr" file: one 12-byte record per face, in
// face order): two faces are neighbours when their index triples share exactly two indices
// over all 3 x 3 comparisons. A record takes its neighbours in increasing face order and
// ignores a face once it holds three, or when it already holds a face with the same three
// indices in the same order. Faces meet through shared vertices in a hash, not pairwise.
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/FindFace.h"
#include "terrain/TerrainVertex.h"

class CFaceAdjacencyBuilder {
 public:
  static std::vector<ST_FACE_NEIGHBOURS> Build(const std::vector<ST_INDEX>& faces);
  // The records as the file holds them.
  static std::vector<unsigned char> Serialize(const std::vector<ST_FACE_NEIGHBOURS>& records);
  // Whether the two triples share exactly two indices over the nine comparisons.
  static bool AreNeighbours(const ST_INDEX& a, const ST_INDEX& b);
  // Adds face `other` to a record unless it is full or holds the same triple already.
  static void Add(ST_FACE_NEIGHBOURS& record, std::uint16_t other, const std::vector<ST_INDEX>& faces);
  // Writes the records to the file name (throws when it cannot be created).
  static void Save(const std::string& fileName, const std::vector<ST_FACE_NEIGHBOURS>& records);
};
