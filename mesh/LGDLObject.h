#pragma once
// A layered model: several gdl models on one frame axis drawn as one object. Its ".lgdl"
// file is a script that defines the global table LGDL:
//   LGDL = { Track = "walk.trk" or "",
//            "layer 1 texture" or "", { "effect", { "model", ... }, "effect", {...}, ... },
//            "layer 2 texture" or "", { ... }, ... }
// Each layer may bind one texture for all its models (whose own material textures are then
// not loaded); within a layer each group of models is drawn with the passes of its effect.
// The root track is a text file of points written x, z, y, scaled by 0.05; without one the
// track is a point (0, 0, 0) per frame.
#include <list>
#include <string>
#include <vector>

#include "mesh/BaseMeshObject3D.h"

class CEffect;
class CGdlModel;
class CTexture;

class CLGDLObject : public CBaseMeshObject3D {
 public:
  struct ST_GROUP {
    std::string m_sEffectName;
    CEffect* m_pEffect = nullptr;  // shared, or private after MakeEffectChangeable
    std::list<CGdlModel*> m_Models;
  };
  struct ST_LAYER {
    std::string m_sTextureName;
    CTexture* m_pTexture = nullptr;  // owned; null without a texture
    std::list<ST_GROUP> m_Groups;
  };

  // Reads name + ".lgdl"; script, file, model, effect and texture errors propagate.
  CLGDLObject(const std::string& name, int loadFlags);
  ~CLGDLObject() noexcept(false) override;

  // The render object's update only.
  void Update(float elapsedMs) override;
  // The render object's step, then one frame on (back to 0 at the frame count) while
  // animating; with root motion the object moves by the turned track step of the frame.
  void FixedUpdate() override;
  // Sets the world transform, then DrawPasses; the visibility flag is not consulted.
  void DrawWithEffect(int lod) override;
  // Every layer binds its texture (stage 0) and renders every model once, without effects.
  void DrawGeometry(int lod) override;
  void DrawGeometryCurrentLod() override;
  // Every layer binds its texture; every group draws its models in each pass of its effect.
  void DrawPasses(int lod) override;
  // Sum over all models at the current level.
  int GetTriangleCount() override;
  int GetVertexCount() override;
  // The union of all model boxes.
  const D3DXVECTOR3* GetBoxCorners() override;
  int GetTrackLength() override;
  const D3DXVECTOR3* GetTrackPoints() override;
  // Only the first model of each group is tested; the first hit answers.
  bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                    int frame) override;
  bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                            int frame) override;

  // The first group drawn with the named effect gets a private effect of that name (its
  // shared one is given back) and returns it; null when no group uses that effect.
  CEffect* MakeEffectChangeable(const std::string& effectName);

  const std::list<ST_LAYER>& GetLayers() const { return m_Layers; }
  int GetLoadFlags() const { return m_nLoadFlags; }

  bool m_bRootMotion = false;

 private:
  void Load(const std::string& name);
  void ReadTrack(const std::string& fileName);
  void AddModel(ST_GROUP& group, const std::string& modelName, int loadFlags);
  void UniteBoxes();
  // Gives back every model, effect and texture the object holds.
  void ReleaseAll();

  std::list<ST_LAYER> m_Layers;
  std::vector<D3DXVECTOR3> m_Track;
  D3DXVECTOR3 m_vBoxCorners[8]{};
  int m_nLoadFlags = 0;
  // The names the models were fetched by, to give them back by.
  std::vector<std::string> m_ModelNames;
};
