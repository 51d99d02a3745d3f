#pragma once
// The handle through which the program uses every texture. Created by name, it resolves the
// name (render/TextureName.h) into one or more cache entries: one image, a numbered frame
// set that animates in real time, or a video; or it stands for an unshared texture created
// empty ("uniqueTexture<N>"). Its fixed step is the frame time; each step advances the
// frame when the handle animates and tells effects, through IsChanged, to bind it again.
#include <string>
#include <vector>

#include "core/UpdateObject.h"
#include "render/RenderDevice.h"

class CTextureNode;
template <class T>
class CManager;

class CTexture : public CUpdateObject {
 public:
  CTexture();
  // Load (name, flags); flags is the keep-full-size switch of the entries.
  CTexture(const std::string& name, int flags);
  // CreateUnique.
  CTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~CTexture() noexcept(false) override;

  void Load(const std::string& name, int flags);
  void CreateUnique(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // Gives every entry back to the cache and leaves the updator's list.
  void ReleaseNodes();

  // The current frame's texture (null without frames).
  virtual IDirect3DBaseTexture9* GetD3DBaseTexture();
  virtual IDirect3DTexture9* GetD3DTexture();
  virtual IDirect3DTexture9* GetD3DTargetTexture();
  virtual unsigned GetFrameCount() { return static_cast<unsigned>(m_Frames.size()); }

  // One frame on when animating (back to the first when looping past the last, else held
  // on the last); changed tells whether this step changed the frame.
  void FixedUpdate() override;

  // Play first..last (either way round) over and over, or once. Both are kept inside the
  // frames. Return the step, +1 or -1.
  int LoopFrames(int first, int last);
  int PlayFrames(int first, int last);
  bool IsChanged() const { return m_bChanged; }
  int GetCurrentFrame() const { return m_nCurrent; }
  CTextureNode* GetNode(unsigned frame) const { return frame < m_Frames.size() ? m_Frames[frame] : nullptr; }

  static int GetLiveCount() { return s_nLiveCount; }
  static unsigned GetUniqueCounter() { return s_nUniqueCounter; }

  std::vector<CTextureNode*> m_Frames;
  int m_nCurrent = 0;
  int m_nFirst = 0;
  int m_nLast = 0;
  int m_nStep = 1;
  bool m_bChanged = false;
  bool m_bVideo = false;
  bool m_bLooping = false;
  bool m_bAnimating = false;

 private:
  static void CountIn();
  int SetRange(int first, int last, bool looping);
  void StartFrames();

  static inline int s_nLiveCount = 0;
  static inline CManager<CTextureNode>* s_pManager = nullptr;
  static inline unsigned s_nUniqueCounter = 0;
};
