#pragma once
// What every object that casts a shadow is: the hero, units, creatures, scripted map
// objects, forests. The level's shadow manager asks it to update its shadow while the
// continent renders the light's view, and, for casters without a box, to render it. What it
// draws is its own business.
//
// A caster registers with the current manager when asked at construction (it then has no
// box yet, so it lands in the manager's plain list), or later through
// CShadowManager::Register once it has a box. Each manager that takes a caster is noted,
// so that a dying caster leaves all of them, the cells included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/RefPtr.h"
#include "render/DrawableBBox.h"

class CShadowManager;

class CShadowObject {
 public:
  // With registerNow and a current manager, registers with it.
  explicit CShadowObject(bool registerNow);
  // Leaves every manager that holds it; then the box reference goes.
  virtual ~CShadowObject() noexcept(false);
  CShadowObject(const CShadowObject&) = delete;
  CShadowObject& operator=(const CShadowObject&) = delete;

  virtual void RenderShadow() = 0;
  virtual void UpdateShadow() {}
  // A number that changes whenever what UpdateShadow draws may change (its model, place,
  // pose or whether it draws at all), so that the light's view is redrawn only then. A
  // caster that draws nothing there keeps 0.
  virtual std::uint64_t GetShadowStamp() const { return 0; }

  // Folds the bytes into a stamp (FNV-1a; start from STAMP_SEED).
  static constexpr std::uint64_t STAMP_SEED = 14695981039346656037ull;
  static std::uint64_t MixStamp(std::uint64_t stamp, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) stamp = (stamp ^ bytes[i]) * 1099511628211ull;
    return stamp;
  }

  DrawableBBox* GetBox() const { return m_pBox.Get(); }
  void SetBox(DrawableBBox* box) { m_pBox = box; }

  // The caster's bounding box, null until the owner sets one.
  CRefPtr<DrawableBBox> m_pBox;

 private:
  friend class CShadowManager;
  void NoteManager(CShadowManager* manager);
  void ForgetManager(CShadowManager* manager);

  std::vector<CShadowManager*> m_Managers;
};
