#pragma once
// The water surface of a continent: an animated model drawn with the bump-mapped effect
// "WaterRipple", which samples a reflection texture through the projective matrix "mProj"
// and wobbles it with a rotating bump matrix. Once per frame the first water drawn renders
// the reflection: the objects of the reflection list seen from the camera mirrored in the
// plane y = 0. Each water also makes a ring manager (added to the owner's collector) for
// the rings around the wading hero.
//
// A lone water asks the device (occlusion queries, one for each of SHOWN_BANDS bands of rows
// of the screen) in which rows some of its pixels pass the depth test of what is drawn
// before it: it draws itself band by band, each band counted as it is drawn (a frame that
// leaves it out only counts it, nothing written). It uses the answers one frame later, so
// that it never waits for the device:
// a band whose count is not ready yet counts as shown. When no band shows water, neither
// its reflection nor the water is drawn that frame; otherwise the reflection is drawn only
// into the rows of its texture that the water's pixels in the shown bands can read (their
// rows below the line where the water's plane meets the sky, the ripples' largest shift and
// the filter's reach). With the view standing still the player sees the same picture either
// way; a band that comes into view shows its reflection from the frame after, once its
// count has been read.
//
// The reflection texture, its render-to-surface (with a D24S8 depth buffer), "mProj" and the
// reflection turn are shared by every water object; the last one destroyed releases them.
// The band queries and their answers are each water's own: they count its own pixels. The caustic numbers come from the Lua table Water (script "Water"), read at
// creation and again whenever a key went down during a fixed step.
#include <cstdint>
#include <list>
#include <string>

#include "mesh/BaseMeshObject3D.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Core.h"
#include "platform/D3DX9Math.h"

class CReflRenderObject;
class CScene;
class CTexture;

class CWater : public CBaseMeshObject3D {
 public:
  // The model's load flags: device buffers, textures from the effect.
  static constexpr int MODEL_LOAD_FLAGS = 5;

  // The owner receives the ring manager; the reflection list is the owner's and must
  // outlive the water. The caller places the water and adds it to its collector.
  CWater(const std::string& modelName, int reflectionSize, CScene* owner, std::list<CReflRenderObject*>* reflectList);
  ~CWater() noexcept(false) override;

  void Update(float elapsedMs) override;
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  void FixedUpdate() override;

  // Row-vector matrix turning view-space positions into projective coordinates of the
  // reflection texture, for a vertical field of view in degrees and the screen's aspect.
  static D3DXMATRIX BuildProjection(float fovDegrees, float screenWidth, float screenHeight);
  // How many times "mProj" has been built since the program started.
  static int GetProjectionBuildCount() { return s_nProjBuilds; }
  static CTexture* GetReflectionTexture() { return s_pReflection; }
  static int GetInstanceCount() { return s_nInstances; }

  // The reflection switch: off, the water skips its reflection pass and shows an empty
  // reflection (the texture is cleared once to the clear colour) instead of a frozen one.
  void SetReflection(bool on);
  bool IsReflectionOn() const { return m_bReflection; }

  // Whether a lone water whose pixels are all hidden skips its reflection and its draw (the
  // default); off, both are drawn every frame (tests compare the pictures).
  static void SetSkipWhenHidden(bool skip) { s_bSkipWhenHidden = skip; }
  // Frames in which a water was found hidden and skipped, since the program started.
  static int GetHiddenFrameCount() { return s_nHiddenFrames; }

  int GetFrame() const { return m_nFrame; }
  const D3DXMATRIX& GetBump() const { return m_mBump; }
  float GetCausticRadius() const { return m_fCausticRadius; }
  float GetCausticKoeff() const { return m_fCausticKoeff; }

 private:
  void CreateShared(int reflectionSize);
  static void ReleaseShared();
  void ReleaseQueries();
  void RebuildProjection(float fov);
  // Clears the reflection texture to the clear colour and, with drawObjects, draws the
  // reflection list from the mirrored camera into it; true when the texture was reached.
  // rows: only those rows of the texture are drawn (null: all).
  bool RenderReflection(bool drawObjects, const RECT* rows = nullptr);
  // The screen rows [*top, *bottom) of the viewport's bands in which some pixel of the water
  // passed the depth test at the last count (empty: none); a band not counted yet counts as
  // shown. False when the water cannot count its pixels (rows: the whole viewport).
  bool ReadShownRows(const D3DVIEWPORT9& viewport, int* top, int* bottom);
  // Draws the water band by band, each band's passing pixels counted by its query (the counts
  // are read at the next ReadShownRows); without colour, nothing is written: only counted.
  void DrawBands(const D3DVIEWPORT9& viewport, bool colour);
  void SetBump();
  // The highest row of the viewport in which the water can show, seen by the camera from
  // above it: below the line where its plane meets the sky (the viewport's top when the
  // camera is not above it or the line cannot be told).
  int HighestRow(const D3DVIEWPORT9& viewport) const;
  // The rows of the reflection texture that the water's pixels in the screen rows
  // [top, bottom) read, as a rectangle of the texture's whole width.
  RECT ReflectionRows(int top, int bottom) const;
  void ReadLua();
  // The bump matrix: the caustic radius turned by the time times the caustic speed.
  void TurnBump();

  D3DSURFACE_DESC m_ReflectionDesc{};
  bool m_bReflection = true;
  bool m_bReflectionCleared = false;
  DWORD m_dwClearColor = 0;
  std::list<CReflRenderObject*>* m_pReflectList = nullptr;
  D3DXMATRIX m_mBump;
  int m_nFrame = 0;
  float m_fTime = 0.0f;
  float m_fCausticRadius = 0.0f;
  float m_fCausticKoeff = 0.0f;
  int m_nProjSet = -1;  // the build of "mProj" this water's effect holds
  static constexpr int SHOWN_BANDS = 8;
  IDirect3DQuery9* m_pShownQueries[SHOWN_BANDS] = {};
  // Per band: whether its last answer showed no water, and whether a count waits to be read.
  bool m_bBandHidden[SHOWN_BANDS] = {};
  bool m_bBandAsked[SHOWN_BANDS] = {};

  static inline int s_nInstances = 0;
  static inline CTexture* s_pReflection = nullptr;
  static inline ID3DXRenderToSurface* s_pRenderToSurface = nullptr;
  static inline D3DXMATRIX s_mProj{};
  static inline float s_fFov = 0.0f;
  static inline bool s_bFovKnown = false;
  static inline int s_nReflectionTurn = 0;
  static inline int s_nProjBuilds = 0;
  static inline bool s_bSkipWhenHidden = true;
  static inline int s_nHiddenFrames = 0;
};
