#pragma once
// A copy of the back-buffer texture's picture. A screen that draws its own backdrop into the
// shared texture while the screen under it shows that texture keeps the picture first and
// puts it back when it leaves: the screen under it then shows its own backdrop again, not the
// one drawn for the screen over it (which would be shaded once more at every opening).
//
// The copy is a default-pool render target like the texture: a device reset empties both, so
// what is put back after one is no worse than what the texture holds.
#include <memory>

class CTexture;

class CKeptPicture {
 public:
  CKeptPicture();
  ~CKeptPicture() noexcept(false);
  CKeptPicture(const CKeptPicture&) = delete;
  CKeptPicture& operator=(const CKeptPicture&) = delete;

  // Copies the back-buffer texture's picture; false, with nothing kept, when there is no
  // texture or device or the copy fails.
  bool Keep();
  // Copies the kept picture back into the texture and forgets it; nothing when none is kept.
  void PutBack();

 private:
  std::unique_ptr<CTexture> m_pCopy;
  bool m_bKept = false;
};
