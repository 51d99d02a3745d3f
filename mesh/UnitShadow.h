#pragma once
// The shadow of one animated unit: the unit's model is drawn from the direction of light 0
// into a 256 x 256 picture, and that picture is laid through the effect "unitsShadow" on a
// ground plane under the unit. The pictures of all shadows are tiles of one shared render
// texture (an atlas, each tile ringed by a black texel so that the planes' filtering sees
// black beyond it; a visit clears only what the tiles it draws may have drawn on before): at
// the first shadow drawn in an engine frame every shadow drawn in the
// frame before gets its tile drawn in one visit to the texture, so that the scene is left
// once a frame rather than once a unit. A shadow whose tile was not drawn so (a new one,
// one whose model, pose, turn or light changed since, or any shadow outside engine frames)
// draws its picture into a spare tile right before its plane, as one visit of its own.
//
// Most of a picture is black and leaves the ground as it is: where the model can tell where
// its posed points went in the picture, the plane is drawn only in the window of the screen
// that shows the part of the ground those texels fall on (the scissor test), and not at all
// when that part is off the screen.
//
// It lives with the models because it draws one: the model's geometry and box come from
// its mesh object. The shared texture and its drawing helper exist while a shadow lives and
// are rebuilt after a device reset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Core.h"
#include "platform/D3DX9Math.h"
#include "render/GroundPlane.h"
#include "render/RenderObject.h"

class CBaseMeshObject3D;
class CEffect;
class CRenderObject3D;
class CSimpleAnimation;
class CTexture;

class CUnitShadow : public CRenderObject {
 public:
  // Side of one shadow's picture in pixels.
  static constexpr UINT TEXTURE_SIZE = 256;
  // A tile of the atlas: the picture and a black texel on each side.
  static constexpr UINT TILE_PITCH = TEXTURE_SIZE + 2;
  // Tiles in a row of the atlas, and the most rows it grows to.
  static constexpr int ATLAS_COLUMNS = 8;
  static constexpr int MAX_ATLAS_ROWS = 12;
  // The lowest the light's eye may stand over the unit (a light from near the horizon
  // would stretch the shadow without end).
  static constexpr float MIN_LIGHT_HEIGHT = 35.3553352f;

  // model: what is drawn from the light (its box sizes the shadow); animated: where the
  // unit stands and how it is turned. effectName: the effect the model is drawn with into
  // the shadow texture. The first live shadow makes the shared objects (throws when the
  // device cannot).
  CUnitShadow(CBaseMeshObject3D* model, CRenderObject3D* animated, bool onGround, const std::string& effectName);
  // The same for a unit whose current clip changes: the model is the mesh of whatever clip
  // the slot holds when the shadow is drawn (none while the slot is empty). Without an
  // animated object the clip itself places the shadow.
  CUnitShadow(CSimpleAnimation* const* clipSlot, CRenderObject3D* animated, bool onGround,
              const std::string& effectName);
  // The effect a figure is drawn with into the shadow texture: plain white on the black
  // clear, so the plane under it darkens the ground where the figure stands.
  static constexpr const char* FIGURE_EFFECT = "unitToShadow";
  // The shadow of a figure on the ground, drawn with FIGURE_EFFECT: of whatever clip the
  // slot holds, or of one model. None without a device (tools and logic tests draw
  // nothing).
  static std::unique_ptr<CUnitShadow> ForFigure(CSimpleAnimation* const* clipSlot, CRenderObject3D* figure);
  static std::unique_ptr<CUnitShadow> ForFigure(CBaseMeshObject3D* model, CRenderObject3D* figure);
  // The last live shadow releases the shared objects.
  ~CUnitShadow() noexcept(false) override;
  CUnitShadow(const CUnitShadow&) = delete;
  CUnitShadow& operator=(const CUnitShadow&) = delete;

  // Another model and unit; the shadow is sized again.
  void SetModel(CBaseMeshObject3D* model, CRenderObject3D* animated);
  void SetModel(CSimpleAnimation* const* clipSlot, CRenderObject3D* animated);
  // The model drawn now: the slot's clip's mesh, or the model given.
  CBaseMeshObject3D* GetModel() const;
  // What places the shadow now: the animated object given, else the slot's clip.
  CRenderObject3D* GetAnimated() const;

  // The plane under the unit over its tile, the tile drawn first when it does not hold the
  // model as it stands (ending and restarting the device's scene around that, the camera
  // put back afterwards). Nothing while the current shadow manager has unit shadows off.
  void Render() override;
  // The shared drawing helper and surface go (the texture cache drops the texture itself).
  void OnLostDevice() override;
  // The first shadow reset after a loss makes them again.
  void OnResetDevice() override;

  float GetShadowSize() const { return m_fShadowSize; }
  const D3DXMATRIX& GetShadowMatrix() const { return m_mShadow; }
  CGroundPlane& GetPlane() { return m_Plane; }

  // The light eye for a light direction: 50 units against it, raised to MIN_LIGHT_HEIGHT.
  static D3DXVECTOR3 LightEye(const D3DXVECTOR3& lightDirection);
  // The matrix that takes the plane's texture coordinates into the shadow texture for a
  // light eye.
  static D3DXMATRIX ShadowMatrix(const D3DXVECTOR3& eye);

  // Every shadow draws its picture just before its plane, each in a visit of its own (to
  // compare the atlas's pictures with the one-at-a-time way).
  static inline bool s_bOneAtATime = false;
  // Every plane is drawn whole, over all of its picture (to compare with the windows).
  static inline bool s_bWholePlanes = false;
  // Whether the last plane drawn was held to a window of the screen, and that window.
  bool GetPlaneWindow(RECT& window) const {
    window = m_PlaneWindow;
    return m_bPlaneWindowed;
  }
  // Visits to the shared texture since start (each a leave of the device's scene).
  static std::uint64_t GetTargetVisits() { return s_nTargetVisits; }
  // The tile the last picture of this shadow went to, -1 before any.
  int GetTile() const { return m_nTile; }
  static int GetAtlasRows() { return s_nAtlasRows; }

  static int GetLiveCount() { return s_nInstances; }
  static CTexture* GetSharedTexture() { return s_pRenderTexture; }
  static IDirect3DSurface9* GetSharedSurface() { return s_pSurface; }
  static CEffect* GetPlaneEffect() { return s_pPlaneEffect; }

 private:
  // What a tile was drawn from: the picture is the same while all of it is.
  struct ST_TILE_KEY {
    CBaseMeshObject3D* m_pModel = nullptr;
    int m_nModelFrame = 0;
    CEffect* m_pEffect = nullptr;
    D3DXMATRIX m_mTurn;
    D3DXVECTOR3 m_vEye{0.0f, 0.0f, 0.0f};
    float m_fSize = 0.0f;
    std::uint64_t m_nAtlas = 0;
    bool operator==(const ST_TILE_KEY& other) const;
  };

  void Init(bool onGround, const std::string& effectName);
  void Resize();
  // Whether the shadow has what it needs to be drawn now.
  bool CanDraw();
  ST_TILE_KEY TileKey(const D3DXVECTOR3& eye) const;
  // Draws the model into its tile with the light camera already set.
  void DrawIntoTile(int tile, const ST_TILE_KEY& key);
  // The window of the screen the plane's shaded part shows in (see CGroundPlane::ScreenWindow);
  // false when the picture has no bound or the window cannot be told.
  bool PlaneWindow(RECT& window) const;
  // The plane with its effect, held to the window when windowed.
  void DrawPlane(bool windowed, const RECT& window);
  // One visit to the atlas: the tiles of the shadows (tile i for shadows[i], or the spare
  // tile for a single shadow when spare), then back to the scene and the player's camera.
  static void DrawTiles(const std::vector<CUnitShadow*>& shadows, bool spare, std::int64_t frame);
  // The first shadow drawn in an engine frame: the shadows drawn in the frame before get
  // their tiles in one visit.
  static void DrawFrameTiles(CUnitShadow* first, std::int64_t frame);
  // The engine frame now, or -1 outside engine frames (or inside a picture of a picture).
  static std::int64_t CurrentFrame();
  static D3DXVECTOR3 CurrentLightEye();
  static void CreateShared();
  // The part of the atlas a tile's picture may have drawn on since it was last cleared.
  static D3DRECT TileRect(int tile, const D3DXVECTOR2& low, const D3DXVECTOR2& high);
  static void CreateTarget();
  static void ReleaseTarget();
  static void ReleaseShared();
  // Makes the atlas with rows of tiles; false leaves none.
  static void CreateAtlas(int rows);

  CBaseMeshObject3D* m_pModel = nullptr;
  CSimpleAnimation* const* m_ppClip = nullptr;
  CRenderObject3D* m_pAnimated = nullptr;
  CGroundPlane m_Plane;
  D3DXMATRIX m_mLightProjection;
  D3DXMATRIX m_mShadow;
  float m_fShadowSize = 1.0f;
  std::int64_t m_nLastUpdateFrame = -1;
  int m_nTile = -1;
  ST_TILE_KEY m_TileKey;
  // The part of the tile's picture (0..1 across it) outside which it is black; known only
  // when the model could tell where its points went.
  bool m_bTileBounded = false;
  D3DXVECTOR2 m_vTileLow{0.0f, 0.0f};
  D3DXVECTOR2 m_vTileHigh{1.0f, 1.0f};
  bool m_bPlaneWindowed = false;
  RECT m_PlaneWindow{};
  std::int64_t m_nTileFrame = -1;
  std::int64_t m_nDrawnFrame = -1;

  static inline ID3DXRenderToSurface* s_pRenderToSurface = nullptr;
  static inline CTexture* s_pRenderTexture = nullptr;
  static inline IDirect3DSurface9* s_pSurface = nullptr;
  static inline CEffect* s_pPlaneEffect = nullptr;
  static inline int s_nInstances = 0;
  static inline std::vector<CUnitShadow*> s_Live;
  static inline int s_nAtlasRows = 0;
  // Counts the atlases made: a tile of an older one is gone.
  static inline std::uint64_t s_nAtlas = 0;
  static inline std::int64_t s_nBatchFrame = -1;
  // Per tile, the part of the atlas that may not be black (all of a new atlas).
  static inline std::vector<D3DRECT> s_TileInk;
  static inline std::vector<D3DRECT> s_ClearRects;
  static inline std::uint64_t s_nTargetVisits = 0;
};
