#pragma once
// The animated block blended in vertex shaders (chosen under load flag 8 when the device
// cannot tween): default-pool write-only buffers, and five effects shared by all live
// blocks of the class: "anim_common", run around the node's draws, and one of "ts", "tn",
// "ns", "nn" per material, chosen by whether the frame tweens (t/n) and whether the
// material's specular colour is not black (s/n). The shaders read their inputs from the
// vertex shader constants: c0-c3 world × view × projection (rows), c4-c7 the world matrix
// without its translation, c8 the eye, c9 (1 - t, t, 0, 0), c10-c14 the material
// (diffuse, ambient, specular, emissive, power), c15 the global ambient colour and from c16
// four registers per light (direction towards the light, diffuse, specular, ambient).
#include "mesh/AnimDeclarations.h"
#include "mesh/GdlAnimMesh.h"

class CEffect;

struct ST_VIDEO_SHAD_ANIM : ST_ANIM_MESH {
  enum E_EFFECT { E_COMMON, E_TWEEN_SPECULAR, E_STILL_SPECULAR, E_TWEEN_PLAIN, E_STILL_PLAIN, E_EFFECT_COUNT };
  static constexpr const char* EFFECT_NAMES[E_EFFECT_COUNT] = {"anim_common", "ts", "ns", "tn", "nn"};
  // Lights beyond this many are not given to the shaders (their registers end at c95).
  static constexpr int MAX_LIGHTS = 20;
  // The shaders read this many lights; missing ones are given as zeros.
  static constexpr int SHADER_LIGHTS = 4;

  // The first live block takes the five effects from the effect manager.
  ST_VIDEO_SHAD_ANIM();
  // The last live block gives them back.
  ~ST_VIDEO_SHAD_ANIM() override;
  // The keys' streams (the one- or two-key declaration), "anim_common" begun and the
  // constants of the frame set.
  void SetStreams(int frame, int lod) override;
  // Ends the running material effect, begins the material's and sets c10-c14.
  bool ApplyMaterial(const ST_MATERIAL& material, int frame) override;
  // Ends the material effect and "anim_common"; FVF 0x112.
  void AfterDraw(int frame) override;

  static E_EFFECT ChooseEffect(const ST_MATERIAL& material, float tween);
  static CEffect* GetEffect(E_EFFECT which) { return s_Effects[which]; }
  static int GetLiveCount() { return s_nLiveCount; }

 private:
  static void SetFrameConstants(float tween);
  static void EndEffect(CEffect* effect);

  CEffect* m_pRunning = nullptr;  // the material effect begun last

  static inline CEffect* s_Effects[E_EFFECT_COUNT] = {};
  static inline int s_nLiveCount = 0;
  static inline CAnimDeclarations s_Declarations;
};
