/*
 * Wraps one D3DX effect and keeps its texture parameters filled. Construction finds the effect
 * file, creates the effect, picks a technique the device can run, then loads the textures whose
 * file names the effect declares. Each goes into a table of parameter and texture pairs, which
 * SetTexture later extends or changes. Update, OnLostDevice and OnResetDevice walk that table to
 * refresh, clear and restore what the effect holds. Textures loaded here are owned and deleted
 * with the effect; those passed to SetTexture are not, so they must outlive their place in the
 * table.
 */
#include "render/Effect.h"

#include <ctime>
#include <memory>

#include "core/DebugStream.h"
#include "core/FileSystem.h"
#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "render/EffectManager.h"
#include "render/EffectTextureScan.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace {

// Whether the file system has the file, asked without the missing-file report.
bool FileExists(const std::string& name) {
  // The opened file is deleted on return; Create opens it again through CGameFile.
  std::unique_ptr<NSFileSystem::CBaseFile> file(CSingleton<CFileSystem>::Instance()->OpenFile(name));
  return file != nullptr;
}

std::string BufferText(ID3DXBuffer* buffer) {
  if (buffer == nullptr || buffer->GetBufferSize() == 0) return std::string();
  const char* text = static_cast<const char*>(buffer->GetBufferPointer());
  std::string s(text, buffer->GetBufferSize());
  // D3DX counts the terminating zero in the buffer size, so the text is cut there: a 4-byte buffer
  // holding "abc" gives 3 characters.
  const std::size_t zero = s.find('\0');
  if (zero != std::string::npos) s.resize(zero);
  return s;
}

}  // namespace

CEffect::CEffect(const std::string& name) : m_sName(name), m_OwnTextures(MAX_BINDINGS) {
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTexture(0, nullptr);
  // The destructor does not run for an object whose constructor throws, so a failed Create has to
  // be cleaned up here before the exception goes on.
  try {
    Create();
  } catch (...) {
    DeleteOwnTextures();
    if (m_pEffect != nullptr) m_pEffect->Release();
    m_pEffect = nullptr;
    throw;
  }
}

void CEffect::Create() {
  // ".ef" first, then ".fx". The first is looked for silently, so that content with ".fx"
  // files only raises no missing-file notice; the notice comes when neither exists.
  const std::string ef = m_sName + ".ef";
  CGameFile file;
  // For the name "water", "water.ef" is opened if it exists; when it is absent or fails to open,
  // "water.fx" is tried.
  if (!(FileExists(ef) && file.Open(ef, false)) && !file.Open(m_sName + ".fx", false))
    throw CGameException("Ошибка при открытии эффект-файла - " + m_sName, "Effect", 51);

  ID3DXBuffer* errors = nullptr;
  const HRESULT hr = D3DXCreateEffect(g_pD3DDevice, file.GetData(), file.GetSize(), nullptr, nullptr, 0, nullptr,
                                      &m_pEffect, &errors);
  // The text is copied before the buffer is released, because both the exception and the log below
  // need it.
  const std::string messages = BufferText(errors);
  if (errors != nullptr) errors->Release();
  if (FAILED(hr) || m_pEffect == nullptr) {
    m_pEffect = nullptr;
    throw CGameException("Ошибка при создании эффекта из файла - " + m_sName + ". Описание ошибки: \n" + messages,
                         "Effect", 107);
  }
  // An effect that was created can still bring compiler warnings; they are logged and loading goes
  // on.
  if (!messages.empty()) {
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&now));
    g_DebugStream << stamp << " " << file.m_sName << ": " << messages << "\n";
  }

  // A null start asks for the first technique that validates on this device, so the order in the
  // effect file sets the preference: if the first needs more than the card has, the next valid one
  // is taken.
  D3DXHANDLE technique = nullptr;
  if (FAILED(m_pEffect->FindNextValidTechnique(nullptr, &technique)) || technique == nullptr)
    throw CGameException("Не найдено ни одной валидной техники в файле - " + m_sName, "Effect", 123);
  SetTechnique(technique);

  LoadDeclaredTextures(file.GetData());
}

// Two parameters that differ only in their first letter work together: for "tDiffuse", the string
// "sDiffuse" gives the file name and the texture is set on "tDiffuse". The loop edits its own copy
// of each name.
void CEffect::LoadDeclaredTextures(const char* text) {
  for (std::string name : ScanEffectTextures(text)) {
    if (m_nBindings >= MAX_BINDINGS) break;  // a texture that could not be bound is not loaded
    name[0] = 's';
    const D3DXHANDLE fileParameter = m_pEffect->GetParameterByName(nullptr, name.c_str());
    if (fileParameter == nullptr) continue;  // left to the code that uses the effect
    const char* fileName = nullptr;
    if (FAILED(m_pEffect->GetString(fileParameter, &fileName)) || fileName == nullptr) continue;
    // The unique_ptr owns the texture until it is in the owned list, so an exception before that
    // still deletes it.
    auto texture = std::make_unique<CTexture>(std::string(fileName), 0);
    name[0] = 't';
    const D3DXHANDLE parameter = m_pEffect->GetParameterByName(nullptr, name.c_str());
    CheckD3DResult(m_pEffect->SetTexture(parameter, texture->GetD3DBaseTexture()), "Effect", 89);
    // Owned from here on, so that a later failure of the construction deletes it too.
    m_OwnTextures.Push(texture.get());
    AddBinding(parameter, texture.release());
  }
}

// The effect goes first, since it holds references on the bound textures. The manager may already
// be gone, hence the null test.
CEffect::~CEffect() noexcept(false) {
  if (m_pEffect != nullptr) m_pEffect->Release();
  m_pEffect = nullptr;
  DeleteOwnTextures();
  m_nBindings = 0;
  if (EffectManager* manager = EffectManager::Instance()) manager->ForgetChangable(this);
}

void CEffect::DeleteOwnTextures() {
  while (!m_OwnTextures.IsEmpty()) delete m_OwnTextures.Pop();
}

// Compares handle values, not names; SetTexture gets its handles from GetParameterByName, so a
// repeated name finds its earlier entry.
CEffect::ST_BINDING* CEffect::FindBinding(D3DXHANDLE parameter) {
  for (std::size_t i = 0; i < m_nBindings; ++i)
    if (m_Bindings[i].m_hParameter == parameter) return &m_Bindings[i];
  return nullptr;
}

// A full table is left unchanged and the answer is false.
bool CEffect::AddBinding(D3DXHANDLE parameter, CTexture* texture) {
  if (m_nBindings >= MAX_BINDINGS) return false;
  m_Bindings[m_nBindings++] = ST_BINDING{parameter, texture};
  return true;
}

// The D3D texture is asked for anew at each bind, as a CTexture may have replaced it; a null
// texture clears the parameter.
void CEffect::Bind(const ST_BINDING& binding) {
  IDirect3DBaseTexture9* texture = binding.m_pTexture != nullptr ? binding.m_pTexture->GetD3DBaseTexture() : nullptr;
  CheckD3DResult(m_pEffect->SetTexture(binding.m_hParameter, texture), "Effect", 160);
}

void CEffect::Update(float /*elapsedMs*/) { RebindChangedTextures(); }

void CEffect::RebindChangedTextures() {
  for (std::size_t i = 0; i < m_nBindings; ++i) {
    const ST_BINDING& b = m_Bindings[i];
    if (b.m_pTexture != nullptr && b.m_pTexture->IsChanged()) Bind(b);
  }
}

// Setting a parameter again reuses its entry instead of taking another. A texture loaded by the
// effect and replaced here stays in m_OwnTextures until destruction.
void CEffect::SetTexture(const std::string& parameter, CTexture* texture) {
  const D3DXHANDLE handle = GetParameterByName(nullptr, parameter.c_str());
  if (ST_BINDING* binding = FindBinding(handle)) {
    binding->m_pTexture = texture;
  } else {
    AddBinding(handle, texture);
  }
  Bind(ST_BINDING{handle, texture});
}

void CEffect::OnLostDevice() {
  // The effect's references on bound textures would keep default-pool textures alive and the
  // device could not be reset; OnResetDevice binds every texture again.
  for (std::size_t i = 0; i < m_nBindings; ++i) m_pEffect->SetTexture(m_Bindings[i].m_hParameter, nullptr);
  CheckD3DResult(m_pEffect->OnLostDevice(), "Effect", 180);
}

// The effect must recover from the reset before its parameters are set. The table kept its
// textures while OnLostDevice cleared only the effect's side.
void CEffect::OnResetDevice() {
  CheckD3DResult(m_pEffect->OnResetDevice(), "Effect", 185);
  for (std::size_t i = 0; i < m_nBindings; ++i) Bind(m_Bindings[i]);
}

// D3DX expects Begin, then BeginPass and EndPass for each pass, then End. Parameters changed
// inside a pass need CommitChanges before the next draw.
void CEffect::Begin(UINT* passes, DWORD flags) { CheckD3DResult(m_pEffect->Begin(passes, flags), "Effect", 250); }
void CEffect::End() { CheckD3DResult(m_pEffect->End(), "Effect", 255); }
void CEffect::BeginPass(UINT pass) { CheckD3DResult(m_pEffect->BeginPass(pass), "Effect", 260); }
void CEffect::EndPass() { CheckD3DResult(m_pEffect->EndPass(), "Effect", 265); }
void CEffect::CommitChanges() { CheckD3DResult(m_pEffect->CommitChanges(), "Effect", 270); }
void CEffect::SetTechnique(D3DXHANDLE technique) {
  CheckD3DResult(m_pEffect->SetTechnique(technique), "Effect", 275);
}

// These two return the HRESULT unchecked, leaving a failed read for the caller to handle.
HRESULT CEffect::GetInt(D3DXHANDLE parameter, int* value) { return m_pEffect->GetInt(parameter, value); }
HRESULT CEffect::GetFloat(D3DXHANDLE parameter, float* value) { return m_pEffect->GetFloat(parameter, value); }
// The returned text belongs to the effect and must not be freed by the caller.
void CEffect::GetString(D3DXHANDLE parameter, const char** value) {
  CheckD3DResult(m_pEffect->GetString(parameter, value), "Effect", 290);
}
void CEffect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* value) {
  CheckD3DResult(m_pEffect->GetMatrix(parameter, value), "Effect", 295);
}
void CEffect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* value) {
  CheckD3DResult(m_pEffect->GetVector(parameter, value), "Effect", 300);
}
void CEffect::SetInt(D3DXHANDLE parameter, int value) {
  CheckD3DResult(m_pEffect->SetInt(parameter, value), "Effect", 305);
}
void CEffect::SetFloat(D3DXHANDLE parameter, float value) {
  CheckD3DResult(m_pEffect->SetFloat(parameter, value), "Effect", 310);
}
void CEffect::SetString(D3DXHANDLE parameter, const char* value) {
  CheckD3DResult(m_pEffect->SetString(parameter, value), "Effect", 315);
}
void CEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value) {
  CheckD3DResult(m_pEffect->SetMatrix(parameter, value), "Effect", 320);
}
D3DXHANDLE CEffect::GetTechniqueByName(const char* name) { return m_pEffect->GetTechniqueByName(name); }
// A null parent searches the top-level parameters; an unknown name gives a null handle.
D3DXHANDLE CEffect::GetParameterByName(D3DXHANDLE parent, const char* name) {
  return m_pEffect->GetParameterByName(parent, name);
}
D3DXHANDLE CEffect::GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) {
  return m_pEffect->GetParameterBySemantic(parent, semantic);
}
D3DXHANDLE CEffect::GetParameterElement(D3DXHANDLE parent, UINT index) {
  return m_pEffect->GetParameterElement(parent, index);
}
void CEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value) {
  CheckD3DResult(m_pEffect->SetVector(parameter, value), "Effect", 345);
}
void CEffect::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) {
  CheckD3DResult(m_pEffect->SetValue(parameter, data, bytes), "Effect", 350);
}
