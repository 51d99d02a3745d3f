#pragma once
// The borders of a continent: one border per node of the model "Continent1Borders" (the
// node's name after its first 6 characters names the border and its castle record), the
// castles of the world configuration, and every frame the border the hero stands in. The
// borders are also the scripts' Border[name] tables. One manager at a time.
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/UpdateObject.h"

class CBorder;
class CCollector;

class CBorderManager : public CUpdateObject {
 public:
  // Runs "Continent1Borders", adds a castle per castle record to the collector, builds the
  // borders. A second manager, or a border without a castle record, throws.
  explicit CBorderManager(CCollector* collector);
  ~CBorderManager() noexcept(false) override;

  // The border the hero stands in: the current one first, then the others in order.
  void AfterFixedUpdates(int steps) override;

  static CBorderManager* Instance() { return s_pInstance; }
  const std::vector<CBorder*>& GetBorders() const { return m_Borders; }
  // The name of the border the hero is in; empty for none.
  const std::string& GetHeroBorderName() const { return m_sHeroBorder; }
  // The hero's border and nearest point, or that the hero is outside every border.
  const std::string& GetStatusText() const { return m_sStatus; }

  // Lua functions (not registered): GetNameBorderHeroIn() -> the name ("" for none);
  // IsHeroAvoidBorders() -> true when the hero is in no border.
  static int GetNameBorderHeroIn(lua_State* L);
  static int IsHeroAvoidBorders(lua_State* L);

 private:
  void TakeHeroBorder(std::size_t index);

  std::vector<CBorder*> m_Borders;
  std::size_t m_nCurrent = 0;
  std::string m_sHeroBorder;
  std::string m_sStatus;

  static inline CBorderManager* s_pInstance = nullptr;
};
