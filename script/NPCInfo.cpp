#include "script/NPCInfo.h"

#include "core/GameException.h"
#include "core/TruncateToInt.h"
#include "script/LOTableWalk.h"

namespace {

// Appends each table value of the list as {name, four ints}.
void ReadAnimList(lua::CLOTable& list, std::vector<ST_NAME_INT4>& out) {
  lua::ForEachTableValue(list, [&out](lua::CLOTable& entry) {
    ST_NAME_INT4 anim;
    anim.Read(entry);
    out.push_back(anim);
  });
}

}  // namespace

void ST_NPC_INFO::Read() {
  lua::CLOTable& t = *m_pTable;
  m_sName = lua::KeyText(t);
  m_fViewDistance = t.GetNumber("ViewDistance");
  const CRefPtr<lua::CLOTable> anim = t.GetTable("Animation");

  const CRefPtr<lua::CLOTable> actions = anim->GetTable("Action");
  int filled = 0;
  lua::ForEachTableValue(*actions, [&](lua::CLOTable& entry) {
    const int index = static_cast<int>(m_Actions.size());
    ST_NAME_INT4 action;
    action.Read(entry);
    m_Actions.push_back(action);
    const int weight = TruncateToInt(entry.GetNumber(6.0f));
    if (weight <= 0) return;
    // The slots are a fixed table of ACTION_SLOTS draws: more weight has no slot to go to.
    if (weight > ACTION_SLOTS - filled) {
      THROW_GAME_EXCEPTION(actions->GetPath() + " - сумма весов действий NPC " + m_sName + " больше " +
                           std::to_string(ACTION_SLOTS) + ".");
    }
    for (int k = 0; k < weight; ++k) m_nActionSlots[filled + k] = index;
    filled += weight;
  });

  ReadAnimList(*CRefPtr<lua::CLOTable>(anim->GetTable("Talk")), m_TalkAnims);
  ReadAnimList(*CRefPtr<lua::CLOTable>(anim->GetTable("MoveWorld")), m_MoveWorldAnims);
}
