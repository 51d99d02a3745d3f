#pragma once
// One animated model of a hero on the choice stage: a town animation (a skinned figure
// playing a weighted random sequence of clips, with its reflection and unit shadow) that
// keeps facing the same way relative to the stage centre while the stage turns. Its
// position is the hero's place on the stage before any turn and its rotation the stage's
// turn (both copied in by ChooseHero).
//
// The model table is a list of clip entries {model, first, last, weight} (or the five- and
// six-number forms StackAnim knows); an empty list makes a figure that draws nothing.
#include <string>

#include "script/Table.h"
#include "world/TownAnims.h"

class CEffect;

class ChooseAnim : public TownAnims {
 public:
  // The clips are made with the effect (not owned: it belongs to the carousel); the facing
  // offset is addAngle + 60 degrees. The figure's unit shadow is drawn with the effect
  // unitShadowEffect, off the ground; on the stage the ground plane (drawn with
  // shadowEffect) receives the figures' shadow instead.
  ChooseAnim(const nScript::Table& clips, CEffect* effect, const std::string& unitShadowEffect,
             const std::string& shadowEffect, float addAngle);
  ~ChooseAnim() noexcept(false) override;

  // Puts the world transform on the device and draws the current clip at level 0.
  void Render() override;
  // The town animation's composition, then world = RotationY(facing) * translation *
  // rotation: the figure turns about its own axis, stands at its place, and turns with
  // the stage.
  void ComposeWorld() override;

  // The facing yaw in radians for a stage position before the stage turns:
  // atan2(x, z) (brought into [0, 2pi)) + pi - offset in radians.
  static float FacingYaw(const D3DXVECTOR3& position, float offsetDegrees);

  // Back to the first frame of the clip on show.
  void RestartCurrent();
  float GetFacingOffset() const { return m_fFacingOffset; }
  CEffect* GetFigureEffect() const { return m_pFigureEffect; }

 private:
  float m_fFacingOffset;
  CEffect* m_pFigureEffect;
};
