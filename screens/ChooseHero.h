#pragma once
// One hero class on the choice stage: two animated models, one shown while the hero is the
// chosen one ("Active") and one otherwise ("Inactive"), turning about the stage centre in
// steps of 120 degrees. It runs its fixed steps four times as often as other objects, so a
// turn of 60 steps lasts half a second. Reference counted; the carousel updates and draws it.
#include <string>

#include "core/RefPtr.h"
#include "render/RenderObject3D.h"
#include "script/Table.h"

class CEffect;
class ChooseAnim;

class ChooseHero : public CRenderObject3D {
 public:
  // The fixed step of a hero, milliseconds.
  static constexpr float STEP_MS = 8.333333f;

  // The hero's table is description[className]; its "Active" and "Inactive" clip lists make
  // the two models, facing by description.addAngle. figureEffect is shared (not owned); the
  // shadow-pass effect is the shared effect named unitShadowEffect.
  ChooseHero(const nScript::Table& description, const std::string& className, CEffect* figureEffect,
             const std::string& unitShadowEffect, const std::string& shadowEffect);
  ~ChooseHero() noexcept(false) override;

  // Unless already turning: turns the yaw by +120 (right) or -120 degrees over 60 steps.
  void Rotate(bool right);
  // Set or clear the chosen flag; ignored while turning.
  void Select();
  void Deselect();
  bool IsTurning() const { return m_bTurning; }
  bool IsSelected() const { return m_bSelected; }

  // The turn's steps; when a turn ends here both models restart their clips. Then both
  // models are updated.
  void Update(float elapsedMs) override;
  // The model on show: the active one when chosen and not turning, else the inactive one.
  void Render() override;
  // Draws the model on show with the shadow-pass effect (into the ground's shadow texture).
  virtual void RenderShadow();
  // The own rotation, then copied into both models.
  void ApplyRotation() override;
  // The own translation, then copied into both models.
  void ApplyPosition() override;
  // Both models follow the device.
  void OnLostDevice() override;
  void OnResetDevice() override;

  ChooseAnim* GetShownModel() const;
  ChooseAnim* GetActiveModel() const { return m_pActive.Get(); }
  ChooseAnim* GetInactiveModel() const { return m_pInactive.Get(); }
  CEffect* GetShadowPassEffect() const { return m_pShadowPassEffect; }

 private:
  CRefPtr<ChooseAnim> m_pActive;
  CRefPtr<ChooseAnim> m_pInactive;
  bool m_bSelected = false;
  CEffect* m_pFigureEffect;
  CEffect* m_pShadowPassEffect = nullptr;
};
