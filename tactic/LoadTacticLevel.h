#pragma once
// The battle's loading picture: the last captured picture of the world (the back-buffer
// texture through the effect "BackBuffer") with the progress strip over it. The battle is
// built outside the frame loop, so every step draws and presents a whole frame itself.
#include "render/MeshObject2DRes.h"
#include "tactic/TacticLoadLine.h"

class CBackBufferTexture;

class CLoadTacticLevel : public CMeshObject2DRes {
 public:
  // Builds the picture and presents its first frame.
  CLoadTacticLevel();
  ~CLoadTacticLevel() noexcept(false) override;

  // Moves the strip by n bands and presents a frame.
  void AdvanceProgress(int n);
  // Begin scene, clear the depth, Draw, end scene, present.
  void Render() override;
  // The picture and the strip, without presenting.
  virtual void Draw();

  CTacticLoadLine m_line;
  CBackBufferTexture* m_pBackBuffer = nullptr;
};
