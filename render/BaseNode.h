#pragma once
// A cache entry: its name and the number of handles that use it (1 when it is made).
#include <string>

#include "core/GameObject.h"

class CBaseNode : public CGameObject {
 public:
  explicit CBaseNode(const std::string& name) : m_sNodeName(name) {}

  const std::string& GetNodeName() const { return m_sNodeName; }

  std::string m_sNodeName;
  int m_nRefs = 1;
};
