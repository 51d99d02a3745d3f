#pragma once
// Writes the forest file (name + ".fst") of every forest of the world configuration whose
// file cannot be opened, growing clusters of trees of the forest's tree set inside the
// forest's outline (name + ".dat"). The world's forest runs it before it loads the files.
#include "core/GameObject.h"

class CForestsCreator : public CGameObject {
 public:
  CForestsCreator();
  ~CForestsCreator() noexcept(false) override;

  // Checks every configured forest file and generates the missing ones.
  void Run();
};
