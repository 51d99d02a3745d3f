#include "gui/DXUTDialogResourceManager.h"

#include <algorithm>

#include "core/GameErrors.h"
#include "gui/DXUTSkinLayout.h"
#include "core/GameException.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Effect.h"
#include "platform/DebugOutput.h"
#include "render/RenderString.h"
#include "render/TextBuffers.h"
#include "render/TextFont.h"
#include "render/Texture.h"

namespace {

// Pass 0: flat colour from the vertices. Pass 1: the skin tinted by the vertices. Pass 2:
// text, the font's glyphs tinted by the texture factor the string sets. All blend over
// what is drawn, without depth, culling, lighting or fog.
// The states every pass shares: no depth, culling, lighting, fog, alpha or stencil test,
// blended over the frame by the source alpha.
constexpr const char* COMMON_STATES = R"(
    ZEnable = False; ZWriteEnable = False; CullMode = None; Lighting = False; FogEnable = False;
    AlphaTestEnable = False; StencilEnable = False;
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;)";

// A pass of one texture stage whose colour and alpha are the texture's times tint
// ("Diffuse": the vertices' colour, "TFactor": the texture factor), sampled with filter, with
// the sampler's further states after it.
std::string TexturedPass(const char* name, const char* tint, const char* filter, const char* samplerStates) {
  return std::string("  pass ") + name + " {" + COMMON_STATES + R"(
    ColorOp[0] = Modulate; ColorArg1[0] = Texture; ColorArg2[0] = )" + tint + R"(;
    AlphaOp[0] = Modulate; AlphaArg1[0] = Texture; AlphaArg2[0] = )" + tint + R"(;
    ColorOp[1] = Disable; AlphaOp[1] = Disable;
    MinFilter[0] = )" + filter + "; MagFilter[0] = " + filter + "; MipFilter[0] = None;" + samplerStates + R"(
  }
)";
}

std::string DialogEffect() {
  return std::string("technique Dialog {\n  pass Flat {") + COMMON_STATES + R"(
    ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse;
    AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;
    ColorOp[1] = Disable; AlphaOp[1] = Disable;
  }
)" + TexturedPass("Skin", "Diffuse", "Point", "\n    AddressU[0] = Clamp; AddressV[0] = Clamp;") +
         TexturedPass("Text", "TFactor", "Linear", "") + "}\n";
}

// A pre-transformed vertex: screen pixels, a colour and a skin texel.
struct ST_DIALOG_VERTEX {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD DIALOG_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

CDXUTDialogResourceManager::CDXUTDialogResourceManager() : m_pPrevious(s_pCurrent) { s_pCurrent = this; }

CDXUTDialogResourceManager::~CDXUTDialogResourceManager() {
  try {
    OnDestroyDevice();
  } catch (...) {
    // The device is going with everything on it; nothing is left to give back.
  }
  if (s_pCurrent == this) s_pCurrent = m_pPrevious;
}

HRESULT CDXUTDialogResourceManager::OnCreateDevice(IDirect3DDevice9* device) {
  OnDestroyDevice();
  if (device == nullptr) return D3DERR_INVALIDCALL;
  m_pDevice = device;
  ID3DXBuffer* errors = nullptr;
  const std::string effect = DialogEffect();
  const HRESULT result = D3DXCreateEffect(device, effect.c_str(), static_cast<UINT>(effect.size()), nullptr, nullptr, 0,
                                          nullptr, &m_pEffect, &errors);
  if (errors != nullptr) errors->Release();
  CheckD3DResult(result, __FILE__, __LINE__);
  if (SUCCEEDED(result) && m_pEffect != nullptr && FAILED(m_pEffect->SetTechnique("Dialog"))) {
    m_pEffect->Release();
    m_pEffect = nullptr;
  }
  if (FAILED(result) || m_pEffect == nullptr) {
    OutputDebugString("Dialog kit: the dialog effect could not be made\n");
    ReleaseAll();
    return FAILED(result) ? result : E_FAIL;
  }
  // The skin and the font come through the program's file system. Without the skin the
  // skinned parts are drawn flat; without the font no text is drawn.
  try {
    m_pSkin = new CTexture(SKIN_TEXTURE, 1);
    if (m_pSkin->GetD3DBaseTexture() == nullptr) {
      delete m_pSkin;
      m_pSkin = nullptr;
    }
  } catch (const CGameException&) {
    m_pSkin = nullptr;
  }
  if (m_pSkin == nullptr) OutputDebugString("Dialog kit: no skin texture EditorSkin.tga\n");
  try {
    m_pFont = new CTextFont(FONT_NAME);
    m_pText = std::make_unique<CRenderString>();
    m_pText->m_nMode = 2;
    m_pText->SetFontPointer(m_pFont);
    m_pText->SetSize(static_cast<float>(TEXT_HEIGHT));
  } catch (const CGameException&) {
    m_pText.reset();
    delete m_pFont;
    m_pFont = nullptr;
    OutputDebugString("Dialog kit: no font fEditor\n");
  }
  m_bReady = true;
  return D3D_OK;
}

HRESULT CDXUTDialogResourceManager::OnResetDevice() {
  if (m_pEffect == nullptr) return D3D_OK;
  const HRESULT result = m_pEffect->OnResetDevice();
  CheckD3DResult(result, __FILE__, __LINE__);
  return result;
}

void CDXUTDialogResourceManager::OnLostDevice() {
  EndPasses();
  if (m_pEffect != nullptr) CheckD3DResult(m_pEffect->OnLostDevice(), __FILE__, __LINE__);
}

void CDXUTDialogResourceManager::OnDestroyDevice() {
  EndPasses();
  ReleaseAll();
}

void CDXUTDialogResourceManager::ReleaseAll() {
  m_bReady = false;
  m_pText.reset();
  delete m_pFont;
  m_pFont = nullptr;
  delete m_pSkin;
  m_pSkin = nullptr;
  if (m_pEffect != nullptr) m_pEffect->Release();
  m_pEffect = nullptr;
  m_pDevice = nullptr;
  m_ePass = PASS_NONE;
}

bool CDXUTDialogResourceManager::UsePass(E_PASS pass) {
  if (!m_bReady || m_pEffect == nullptr || m_pDevice == nullptr) return false;
  if (m_ePass == pass) return true;
  if (m_ePass == PASS_NONE) {
    UINT passes = 0;
    if (FAILED(m_pEffect->Begin(&passes, 0))) return false;
    if (passes < 3) {
      m_pEffect->End();
      return false;
    }
  } else {
    m_pEffect->EndPass();
  }
  m_pEffect->BeginPass(static_cast<UINT>(pass));
  m_ePass = pass;
  return true;
}

void CDXUTDialogResourceManager::EndPasses() {
  if (m_ePass == PASS_NONE || m_pEffect == nullptr) {
    m_ePass = PASS_NONE;
    return;
  }
  m_pEffect->EndPass();
  m_pEffect->End();
  m_ePass = PASS_NONE;
}

void CDXUTDialogResourceManager::EndFrame() { EndPasses(); }

void CDXUTDialogResourceManager::Quad(const RECT& rect, const RECT* texels, D3DCOLOR topLeft, D3DCOLOR topRight,
                                      D3DCOLOR bottomLeft, D3DCOLOR bottomRight) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Pixel edges fall half a pixel before the centres the pixels are sampled at.
  const float l = static_cast<float>(rect.left) - 0.5f, t = static_cast<float>(rect.top) - 0.5f;
  const float r = static_cast<float>(rect.right) - 0.5f, b = static_cast<float>(rect.bottom) - 0.5f;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  if (texels != nullptr) {
    const float size = static_cast<float>(nDXUTSkin::SIZE);
    u0 = static_cast<float>(texels->left) / size;
    v0 = static_cast<float>(texels->top) / size;
    u1 = static_cast<float>(texels->right) / size;
    v1 = static_cast<float>(texels->bottom) / size;
  }
  const ST_DIALOG_VERTEX vertices[4] = {{l, t, 0.5f, 1.0f, topLeft, u0, v0},
                                        {r, t, 0.5f, 1.0f, topRight, u1, v0},
                                        {l, b, 0.5f, 1.0f, bottomLeft, u0, v1},
                                        {r, b, 0.5f, 1.0f, bottomRight, u1, v1}};
  m_pDevice->SetFVF(DIALOG_FVF);
  m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(ST_DIALOG_VERTEX));
}

void CDXUTDialogResourceManager::DrawRect(const RECT& rect, D3DCOLOR topLeft, D3DCOLOR topRight,
                                          D3DCOLOR bottomLeft, D3DCOLOR bottomRight) {
  if (((topLeft | topRight | bottomLeft | bottomRight) >> 24) == 0) return;
  if (!UsePass(PASS_FLAT)) return;
  Quad(rect, nullptr, topLeft, topRight, bottomLeft, bottomRight);
}

void CDXUTDialogResourceManager::DrawSkin(const RECT& rect, const RECT& texels, D3DCOLOR color) {
  if ((color >> 24) == 0) return;
  if (m_pSkin == nullptr) {
    DrawRect(rect, color);
    return;
  }
  if (!UsePass(PASS_SKIN)) return;
  m_pDevice->SetTexture(0, m_pSkin->GetD3DBaseTexture());
  Quad(rect, &texels, color, color, color, color);
}

int CDXUTDialogResourceManager::GetTextWidth(const std::string& cp1251) const {
  if (m_pFont == nullptr) return static_cast<int>(cp1251.size()) * (TEXT_HEIGHT / 2);
  float advance = 0.0f;
  for (const char c : cp1251) advance += m_pFont->GetCharWidth(static_cast<unsigned char>(c));
  return static_cast<int>(advance * static_cast<float>(TEXT_HEIGHT) + 0.5f);
}

void CDXUTDialogResourceManager::DrawText(const std::string& cp1251, const RECT& rect, D3DCOLOR color,
                                          E_DXUT_TEXT_ALIGN align) {
  if (cp1251.empty() || (color >> 24) == 0 || m_pText == nullptr || m_pFont == nullptr) return;
  const int room = rect.right - rect.left;
  if (room <= 0) return;
  // One line: it stops at the first line break and is cut where it leaves the rectangle.
  std::string line = cp1251.substr(0, std::min<std::size_t>(cp1251.find_first_of("\r\n"), CTextBuffers::QUADS_PER_CHUNK));
  float advance = 0.0f;
  std::size_t fit = 0;
  for (; fit < line.size(); ++fit) {
    const float next = advance + m_pFont->GetCharWidth(static_cast<unsigned char>(line[fit]));
    if (next * static_cast<float>(TEXT_HEIGHT) > static_cast<float>(room)) break;
    advance = next;
  }
  line.resize(fit);
  if (line.empty() || !UsePass(PASS_TEXT)) return;
  try {
    m_pText->SetText(line);
  } catch (const CGameException&) {
    return;  // no free chunk of the shared text buffers this frame
  }
  const float width = advance * static_cast<float>(TEXT_HEIGHT);
  float x = static_cast<float>(rect.left);
  if (align == DXUT_ALIGN_CENTER) x += (static_cast<float>(room) - width) * 0.5f;
  if (align == DXUT_ALIGN_RIGHT) x += static_cast<float>(room) - width;
  // The string stands on its bottom: the line is centred in the rectangle's height.
  const float bottom = (static_cast<float>(rect.top + rect.bottom) + static_cast<float>(TEXT_HEIGHT)) * 0.5f;
  m_pText->SetPosition(x, bottom);
  m_pText->UpdateTransform();
  m_pText->m_dwColor = color;
  m_pDevice->SetStreamSource(0, CTextBuffers::GetVertexBuffer(), 0, CTextBuffers::VERTEX_BYTES);
  m_pDevice->SetFVF(CTextBuffers::FVF);
  m_pDevice->SetTexture(0, m_pFont->GetTexture()->GetD3DBaseTexture());
  m_pText->DrawFragments();
}
