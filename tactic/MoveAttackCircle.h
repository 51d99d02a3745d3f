#pragma once
// One short play of an animated glow under the cells a troop walks to ("sMove" of the
// effect "glow") or under the creatures it strikes ("sAttack"): up to 16 tiles that vanish
// by themselves after one run through the picture's frames.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/SimpleStack.h"
#include "core/Singleton.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CGroundPlane;
class CTexture;

class CMoveAttackCircle : public CRenderObject, public CSingleton<CMoveAttackCircle> {
 public:
  static constexpr std::size_t MARKS = 16;

  CMoveAttackCircle();
  ~CMoveAttackCircle() noexcept(false) override;
  CMoveAttackCircle(const CMoveAttackCircle&) = delete;
  CMoveAttackCircle& operator=(const CMoveAttackCircle&) = delete;

  // Makes the tiles and loads both pictures; called at each battle's start.
  void SetMarks();
  // Start the move or the attack play on the given (x, z) points (at most 16 are used).
  void ShowMove(const CSimpleStack<D3DXVECTOR2>& points);
  void ShowAttack(const CSimpleStack<D3DXVECTOR2>& points);

  // While shown: the tiles, then the fixed steps at the picture's frame rate.
  void Update(float elapsedMs) override;
  void Render() override;
  // One picture frame played; the last one ends the play.
  void FixedUpdate() override;

  bool IsShown() const { return m_bShown; }
  std::size_t GetMarkCount() const { return m_nMarks; }
  int GetFrameTotal() const { return m_nFrameTotal; }
  CTexture* GetCurrentPicture() const { return m_pCurrent; }
  CTexture* GetMovePicture() const { return m_pMovePicture; }
  CTexture* GetAttackPicture() const { return m_pAttackPicture; }
  CGroundPlane* GetMark(std::size_t i) const { return i < m_Marks.size() ? m_Marks[i].get() : nullptr; }

  // The fixed steps a play of a picture of the given frames lasts: at least one, so that a
  // picture without frames still ends.
  static int PlayLength(unsigned frames) { return frames == 0 ? 1 : static_cast<int>(frames); }

 private:
  void Show(CTexture* picture, const CSimpleStack<D3DXVECTOR2>& points);
  void ReleasePictures();

  std::vector<std::unique_ptr<CGroundPlane>> m_Marks;
  std::size_t m_nMarks = 0;
  CTexture* m_pMovePicture = nullptr;
  CTexture* m_pAttackPicture = nullptr;
  CTexture* m_pCurrent = nullptr;
  bool m_bShown = false;
  int m_nFrameCounter = 0;
  int m_nFrameTotal = 0;
};
