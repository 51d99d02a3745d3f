#pragma once
// What every dialog of the kit draws with: the skin texture "EditorSkin.tga", the font
// "fEditor" and one effect whose passes draw flat and skinned quads and coloured text, all
// in screen pixels. The engine makes one manager and calls its device operations; dialogs find
// it as the current manager. Without a device (or before OnCreateDevice succeeded) every
// drawing call does nothing.
#include <cstddef>
#include <memory>
#include <string>

#include "gui/DXUTElement.h"
#include "platform/D3D9Types.h"
#include "platform/WinTypes.h"

class ID3DXEffect;
class CRenderString;
class CTexture;
class CTextFont;
class IDirect3DDevice9;

class CDXUTDialogResourceManager {
 public:
  static constexpr const char* SKIN_TEXTURE = "EditorSkin.tga";
  static constexpr const char* FONT_NAME = "fEditor";
  // The height of a line of text in pixels, the size the font "fEditor" is made at. The
  // editor window's boxes are laid out for a narrow face: at 14 pixels DejaVu Sans still
  // fits its widest captions ("WORLD" beside the axis buttons).
  static constexpr int TEXT_HEIGHT = 14;

  // The newest live manager becomes the current one.
  CDXUTDialogResourceManager();
  ~CDXUTDialogResourceManager();
  CDXUTDialogResourceManager(const CDXUTDialogResourceManager&) = delete;
  CDXUTDialogResourceManager& operator=(const CDXUTDialogResourceManager&) = delete;
  static CDXUTDialogResourceManager* GetCurrent() { return s_pCurrent; }

  // Loads the skin, the font and the effects (a failure is reported and the manager stays
  // unready: the dialogs then draw nothing). D3D_OK or the failing result.
  HRESULT OnCreateDevice(IDirect3DDevice9* device);
  HRESULT OnResetDevice();
  void OnLostDevice();
  // Lets go of everything OnCreateDevice made.
  void OnDestroyDevice();
  bool IsReady() const { return m_bReady; }

  // Screen pixels. Colours are ARGB; a fully transparent colour draws nothing.
  void DrawRect(const RECT& rect, D3DCOLOR topLeft, D3DCOLOR topRight, D3DCOLOR bottomLeft, D3DCOLOR bottomRight);
  void DrawRect(const RECT& rect, D3DCOLOR color) { DrawRect(rect, color, color, color, color); }
  // The texels of the skin stretched over rect and tinted by color.
  void DrawSkin(const RECT& rect, const RECT& texels, D3DCOLOR color);
  // One line of code page 1251 text placed in rect (cut at its right edge).
  void DrawText(const std::string& cp1251, const RECT& rect, D3DCOLOR color, E_DXUT_TEXT_ALIGN align);
  // Width in pixels of the text in the font (an estimate without one).
  int GetTextWidth(const std::string& cp1251) const;
  // Ends the drawing of a dialog (its last draw call is done); the dialogs call it.
  void EndFrame();

 private:
  // What the effect's current pass draws: nothing yet, flat quads, skinned quads, text.
  enum E_PASS { PASS_NONE = -1, PASS_FLAT = 0, PASS_SKIN = 1, PASS_TEXT = 2 };
  bool UsePass(E_PASS pass);
  void EndPasses();
  void Quad(const RECT& rect, const RECT* texels, D3DCOLOR topLeft, D3DCOLOR topRight, D3DCOLOR bottomLeft,
            D3DCOLOR bottomRight);
  void ReleaseAll();

  static inline CDXUTDialogResourceManager* s_pCurrent = nullptr;
  CDXUTDialogResourceManager* m_pPrevious = nullptr;
  IDirect3DDevice9* m_pDevice = nullptr;
  CTexture* m_pSkin = nullptr;
  CTextFont* m_pFont = nullptr;
  // One string, laid out again for each text drawn: the shared text buffers have few chunks.
  std::unique_ptr<CRenderString> m_pText;
  ID3DXEffect* m_pEffect = nullptr;
  E_PASS m_ePass = PASS_NONE;
  bool m_bReady = false;
};
