#pragma once
// The input-binding file: words read two at a time, each pair one binding, kept in file
// order. Each Read appends the pairs of one file.
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"

class CReadInputCfg : public CSingleton<CReadInputCfg> {
 public:
  // A missing file raises the missing-file notice and adds nothing; a file whose words do
  // not pair up throws CGameException naming the file and line.
  void Read(const std::string& fileName);

  std::vector<std::pair<std::string, std::string>> m_Bindings;
};
