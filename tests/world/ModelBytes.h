#pragma once
// The bytes of a model file made of the given nodes, for the world tests' archives.
#include <string>
#include <vector>

#include "tests/mesh/GdlFixture.h"

inline std::string WorldModelBytes(const std::vector<nGdlTest::ST_GDL_NODE_DESC>& nodes) {
  nGdlTest::ST_GDL_MODEL_DESC model;
  model.m_Nodes = nodes;
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}
