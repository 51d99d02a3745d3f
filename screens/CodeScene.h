#pragma once
// The common ground of the screens built in code (the spell book, the army places, the notes
// book, the statistics, the battle results, the data-described layouts and the developer
// scenes): an 800 x 600 layout centred on the screen, the picture of the scene a screen was
// opened over (drawn again under a checkered shade into the shared back-buffer texture) as
// its backdrop, the frame counter in a corner, and the ways out.
//
// Controls report to their scene by event ids (CControls): CCallbackTable turns an id into
// one of the scene's member functions, and an id outside the table, or an entry without a
// function, does nothing instead of calling through garbage.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "platform/D3DX9Math.h"
#include "render/KeptPicture.h"

class CCursorTexture;
class CFPSCounter;
class CInput;
class CMeshObject2DRes;

class CCodeScene : public CScene {
 public:
  static constexpr float LAYOUT_WIDTH = 800.0f;
  static constexpr float LAYOUT_HEIGHT = 600.0f;

  // A scene with no script table, named.
  explicit CCodeScene(const std::string& name);
  ~CCodeScene() noexcept(false) override;

  // Where the 800 x 600 layout's corner stands on the current screen:
  // ((screen width - 800) * 0.5, (screen height - 600) * 0.5).
  static D3DXVECTOR2 LayoutOrigin();

  // Draws `previous` and a checkered shade over it into the shared back-buffer texture. A
  // scene that itself shows that texture (a screen over a screen) is drawn into a scratch
  // target first and copied, so the texture is never sampled while it is the target. Does
  // nothing without a previous scene.
  static void CaptureBackdrop(CScene* previous);

  // The way a screen opens over `previous`: the screen under it may itself show the shared
  // back-buffer texture (a world window over the map's picture), so its picture is kept
  // first, then `previous` is captured into the texture. GiveBackBackdrop, when the screen
  // leaves, puts the kept picture back: the screen under it shows its own backdrop again,
  // not itself shaded once more at every opening.
  void CaptureBackdropOver(CScene* previous);
  void GiveBackBackdrop();

  // A screen-sized picture of the back-buffer texture (its own changeable copy of the effect
  // "BackBuffer", "tBackBuffer" bound to the texture), added to the scene (owned).
  CMeshObject2DRes* AddBackdropPicture();

  // The frame counter the code screens show: size 16, one-second interval, the font
  // "fCenturyGothic", the colour texture given; added to the scene (owned).
  CFPSCounter* AddFrameCounter(float x, float y, const std::string& colourTexture);

  // Gives the picture the size of its texture, centres it on the screen, places it at once
  // and answers its top-left corner.
  static D3DXVECTOR2 CentreAtTextureSize(CMeshObject2DRes* picture);

  // A cursor picture of the given name with one reference held by the caller (the cursor
  // takes its own when it shows it); the caller releases it.
  static CCursorTexture* NewHeldCursorPicture(const char* name);

  // Moves every 2D object of the list (pointers or owning pointers) by (dx, dy), placed at once:
  // the texts and pictures of a layout stand relative to its frame.
  template <class List>
  static void MoveAllBy(const List& objects, float dx, float dy) {
    for (const auto& object : objects) {
      object->SetPosition(object->m_vPosition.x + dx, object->m_vPosition.y + dy);
      object->UpdateNow();
    }
  }

  // Whether Escape went down during this update: a buffered key press, so that a quick tap
  // whose press and release arrive in one update is not lost.
  static bool IsEscapePressed(const CInput& input);

  // Clears the input and asks the engine for the previous scene.
  static void Leave();
  // Clears the input and asks the engine for the main menu with the credits (the developer
  // scenes' way out).
  static void LeaveToMainMenuWithCredits();

 private:
  CKeptPicture m_KeptBackdrop;
};

// The event table of a code screen: member functions of T by index, as controls store them.
template <class T>
class CCallbackTable {
 public:
  using Handler = void (T::*)(const std::string& control);

  CCallbackTable(std::initializer_list<Handler> entries) : m_Entries(entries) {}

  // The first index that holds the function; -1 when none does (a null function finds the
  // first empty entry).
  int Find(Handler handler) const {
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
      if (m_Entries[i] == handler) return static_cast<int>(i);
    return -1;
  }
  // Calls the entry of that index on the owner; false for an index outside the table or an
  // empty entry.
  bool Call(T& owner, int index, const std::string& control) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Entries.size() || m_Entries[index] == nullptr) return false;
    (owner.*m_Entries[static_cast<std::size_t>(index)])(control);
    return true;
  }
  std::size_t GetCount() const { return m_Entries.size(); }

 private:
  std::vector<Handler> m_Entries;
};
