#include "world/Compass.h"

#include "core/UtilityFunctions.h"
#include "render/Camera.h"
#include "script/Table.h"

namespace {

constexpr const char* ICON_EFFECT = "icons";

}  // namespace

CCompass::CCompass() : CRenderObject(std::string(), nullptr) {
  m_pDial = MakePicture(DIAL_ENTRY);
  m_pNeedle = MakePicture(NEEDLE_ENTRY);
}

CCompass::~CCompass() noexcept(false) = default;

std::unique_ptr<CMeshObject2D> CCompass::MakePicture(int entry) {
  const nScript::Table icon = nScript::Table("WorldLevel").GetTable("Icons").GetTable(entry);
  auto picture = std::make_unique<CMeshObject2D>();
  picture->LoadEffect(ICON_EFFECT, true);
  picture->LoadTexture(icon.GetString(1), 0);
  picture->SetPosition(icon.GetNumber(2), icon.GetNumber(3));
  picture->SetSize(icon.GetNumber(4), icon.GetNumber(5));
  picture->UpdateTransform();
  return picture;
}

void CCompass::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  // The dial turns in the screen's plane.
  m_pDial->m_vRotation.z = s_pCamera != nullptr ? s_pCamera->m_vRotation.y : 0.0f;
  m_pDial->m_bRotationDirty = true;
  m_pDial->Update(elapsedMs);
  m_pNeedle->Update(elapsedMs);
}

void CCompass::FixedUpdate() {
  m_pNeedle->m_vRotation.z = RandomFloat(-TREMBLE_DEGREES, TREMBLE_DEGREES, TREMBLE_SCALE);
  m_pNeedle->m_bRotationDirty = true;
}

void CCompass::Render() {
  m_pDial->Render();
  m_pNeedle->Render();
}
