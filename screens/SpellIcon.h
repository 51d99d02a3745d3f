#pragma once
// A clickable spell icon of the code-built spell book, drawn from two videos of equal length:
// the icon ("tIcon") and its glow ("tGlow", added by the effect's second pass). Its last
// frame is its resting look, its second-to-last frame its selected look; a click plays both
// videos from frame 0 up to the selected look and turns the glow on. The icon's slot on its
// page (0..9) is kept in m_nSlot and its control name "icon<slot>".
#include <memory>
#include <string>

#include "gui/MaskRegion.h"
#include "render/MeshObject2DRes.h"

class CTexture;

class CSpellIcon : public CMeshObject2DRes, public CMaskRegion {
 public:
  // The quad with a changeable copy of the effect "SpellIcon"; both videos loaded (not yet
  // decoded: they are bound to the effect when first drawn); the quad takes the icon video's
  // size; glow off; both videos rest on their last frame.
  CSpellIcon(CCallBackObject* owner, const std::string& iconVideo, const std::string& glowVideo);
  ~CSpellIcon() noexcept(false) override;

  // The render object's update (the 2D transform and the fixed steps); the videos step
  // with the texture updator.
  void Update(float elapsedMs) override;
  // Holds both videos once the icon video reached the target frame.
  void FixedUpdate() override;
  // All of the effect's passes with the glow on, only the first with it off.
  void Render() override;
  // Glow on, both videos play 0 -> frame count - 2, then the click goes to the owner.
  void OnClick() override;

  // Binds both videos to the effect, which decodes their current frames; Render does it
  // first. Once only.
  void BindVideos();
  bool AreVideosBound() const { return m_bBound; }

  // Glow on: the selected look (frame count - 2); off: the resting look (frame count - 1).
  void SetGlow(bool on);
  bool IsGlowing() const { return m_bGlow; }
  int GetTargetFrame() const { return m_nTargetFrame; }
  CTexture* GetIconVideo() const { return m_pIconVideo.get(); }
  CTexture* GetGlowVideo() const { return m_pGlowVideo.get(); }

  void SetSlot(int slot);
  int GetSlot() const { return m_nSlot; }

  std::unique_ptr<CTexture> m_pIconVideo;
  std::unique_ptr<CTexture> m_pGlowVideo;
  bool m_bGlow = false;
  int m_nTargetFrame = 0;
  int m_nSlot = 0;

 private:
  bool m_bBound = false;
  // Both videos shown still at that frame (kept inside the videos' frames).
  void HoldAt(int frame);
  int LastFrame() const;
};
