#pragma once
// The render object of the developer scenes (the model viewer and the test shader scene): it
// holds one model chosen by the file extension of its path - a plain model (".gdl..." or no
// extension), a layered model (".lgdl...") or a skinned model (".ska...") - updates and draws
// it, and moves it along the model's root track as its frame changes.
#include <memory>
#include <string>

#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

class CBaseMeshObject3D;

// What a path names, by its extension (the text after the last '.', compared with its case).
enum E_VIEWER_MODEL_KIND {
  VMK_NONE = 0,     // an extension of no known kind: nothing is loaded
  VMK_GDL = 1,      // no '.', or an extension beginning with "gdl": a plain model of the stem
  VMK_LGDL = 2,     // an extension beginning with "lgdl": a layered model of the stem
  VMK_SKINNED = 3,  // an extension beginning with "ska": a skinned model of the whole path
};

class CViewerMesh : public CRenderObject {
 public:
  CViewerMesh();
  // Deletes the model.
  ~CViewerMesh() noexcept(false) override;

  // The kind of model the path names; `stem` (when given) receives the path up to its last
  // '.' (the whole path when it has none).
  static E_VIEWER_MODEL_KIND KindOfPath(const std::string& path, std::string* stem = nullptr);

  // Creates the model by the path's extension (replacing a model loaded before); a path of
  // no known kind leaves the object without a model. Model, effect and texture failures
  // raise as their classes do.
  void Load(const std::string& path, const std::string& effectName, int loadFlags);
  CBaseMeshObject3D* GetModel() const { return m_pModel.get(); }

  // The model's update with the elapsed time, then the fixed steps (track motion).
  void Update(float elapsedMs) override;
  // Draws the model.
  void Render() override;
  // When the model's frame moved on to a frame other than 0, the model moves by the track's
  // step into that frame, turned by its yaw.
  void FixedUpdate() override;
  // The same step at once, after a manual frame change; frame 0 puts the model back at the
  // origin.
  void StepTrack();
  // Puts the model at the frame without a track step (a start frame, not a move).
  void SetFrame(int frame);
  // Steps the model's frame by `delta` (wrapped into its frame count), then StepTrack.
  void StepFrame(int delta);

  int GetLastFrame() const { return m_nLastFrame; }

 private:
  // Moves the model by the track step into frame f (1 <= f < track length).
  void MoveAlongTrack(int frame);

  std::unique_ptr<CBaseMeshObject3D> m_pModel;
  const D3DXVECTOR3* m_pTrack = nullptr;  // the model's root positions, one per frame
  int m_nTrackLength = 0;
  int m_nLastFrame = 0;
};
