#pragma once
// A full-screen 2D screen whose content comes from one layout record of the interface data
// (CReadInterfaceDat, "Interface.dat"): a frame picture centred on the screen, free
// pictures, text lines and labelled values, and buttons hit through per-pixel alpha (alpha
// buttons, when the record names no mask) or through a mask picture (mask buttons: the
// record's mask names the CMaskTexture that selects a button by the byte under the cursor).
//
// Opened over another scene, it shows that scene's picture under a checkered shade; Escape,
// a left click outside the frame picture, or a click on the record's button named "close"
// returns to it.
//
// Create: new C2DScene(name); Build(); Activate(previous) (the engine makes it current);
// GetNextScene() answers the previous scene. Delete it like any scene.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "gui/CursorTexture.h"
#include "screens/CodeScene.h"

class CAlphaControlManager;
class CControls;
class CCursor;
class CInput;
class CMaskControlsManager;
class CMeshObject2DRes;
class CRenderString;
class CTextManager;
struct ST_INTERFACE_SCENE;
struct ST_TEXT_DESC;

class C2DScene : public CCodeScene {
 public:
  // The most strings one build makes (text lines plus two per labelled value); a record
  // that asks for more gets the first 1000 and the error log says what was left out.
  static constexpr std::size_t MAX_STRINGS = 1000;
  // The name of the button that closes the screen, and the event id its clicks report.
  static constexpr const char* CLOSE_BUTTON = "close";
  static constexpr int CLOSE_CLICK = 0;

  explicit C2DScene(const std::string& screenName);
  ~C2DScene() noexcept(false) override;
  C2DScene(const C2DScene&) = delete;
  C2DScene& operator=(const C2DScene&) = delete;

  // Captures the previous scene under the checkered shade as the backdrop.
  void Activate(CScene* previousScene) override;
  // Answers the previous scene, whose backdrop picture is put back as it was.
  CScene* GetNextScene() override;
  // Escape, or a left press outside the frame picture, leaves; the cursor shows "ExitBlue"
  // outside the frame picture and "Default" inside it.
  void OnFrame() override;
  // A click on the close button leaves.
  void OnCallBack(const std::string& name, int value) override;
  // Builds (or rebuilds) the content from the record stored under the scene's name; the
  // interface file is read at the first lookup when nothing has been read yet.
  virtual void Build();
  // Deletes the built content: the frame picture, the strings and the pictures.
  void DeleteOwnedObjects() override;

  // The record the scene shows: the one of that name, or an empty one.
  static const ST_INTERFACE_SCENE& FindRecord(const std::string& name);

  // What a build made (tests, owners that add to the screen).
  CMeshObject2DRes* GetBackgroundPicture() const { return m_pBackgroundPicture; }
  CMeshObject2DRes* GetFramePicture() const { return m_pFramePicture.get(); }
  float GetOriginX() const { return m_fOriginX; }
  float GetOriginY() const { return m_fOriginY; }
  std::size_t GetStringCount() const { return m_Strings.size(); }
  CRenderString* GetString(std::size_t i) const { return m_Strings[i].get(); }
  std::size_t GetPictureCount() const { return m_Pictures.size(); }
  CMeshObject2DRes* GetPicture(std::size_t i) const { return m_Pictures[i].get(); }
  CMaskControlsManager* GetMaskControls() const { return m_pMaskControls; }
  CAlphaControlManager* GetAlphaControls() const { return m_pAlphaControls; }
  CTextManager* GetTextManager() const { return m_pTextManager; }
  // Whether the cursor shows "ExitBlue" (the last OnFrame found it outside the frame).
  bool IsExitCursorShown() const { return m_bExitCursor; }
  // Whether a point of the screen lies on the frame picture (edges included).
  bool IsInsideFrame(float x, float y) const;

 private:
  CRenderString* AddString(const std::string& text, const ST_TEXT_DESC& desc);
  void BuildButtons(const ST_INTERFACE_SCENE& record);
  static void ListenForClose(CControls& button);

  CTextManager* m_pTextManager = nullptr;
  CMeshObject2DRes* m_pBackgroundPicture = nullptr;
  std::unique_ptr<CMeshObject2DRes> m_pFramePicture;
  CRefPtr<CCursorTexture> m_pDefaultCursor;
  CRefPtr<CCursorTexture> m_pExitCursor;
  CInput* m_pInput = nullptr;
  CCursor* m_pCursor = nullptr;
  std::vector<std::unique_ptr<CRenderString>> m_Strings;
  float m_fOriginX = 0.0f;
  float m_fOriginY = 0.0f;
  std::vector<std::unique_ptr<CMeshObject2DRes>> m_Pictures;
  CMaskControlsManager* m_pMaskControls = nullptr;
  CAlphaControlManager* m_pAlphaControls = nullptr;
  bool m_bExitCursor = false;
};
