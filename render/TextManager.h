#pragma once
// The owner of the fonts, by name, and the drawer of every string that the fonts list: one
// pass per pass of the shared effect "text", every font's strings in it. A scene holds one
// and makes it current; strings find their fonts through the current one.
#include <string>
#include <unordered_map>

#include "render/RenderObject.h"

class CTextFont;

class CTextManager : public CRenderObject {
 public:
  // Empty name, no collector, the shared effect "text".
  CTextManager();
  // Deletes every font (their strings give their chunks back and lose their font). The
  // current manager, when it is this one, is cleared.
  ~CTextManager() noexcept(false) override;
  CTextManager(const CTextManager&) = delete;
  CTextManager& operator=(const CTextManager&) = delete;

  void SetCurrent() { s_pCurrent = this; }
  static CTextManager* GetCurrent() { return s_pCurrent; }

  // The font of that name, created on the first request (CTextFont's errors pass through).
  CTextFont* GetFont(const std::string& name);
  // Update (0) of every string of every font.
  void Update(float elapsedMs) override;
  void Render() override;

  std::size_t GetFontCount() const { return m_Fonts.size(); }

 private:
  std::unordered_map<std::string, CTextFont*> m_Fonts;
  CCamera* m_pCamera = nullptr;

  static inline CTextManager* s_pCurrent = nullptr;
};
