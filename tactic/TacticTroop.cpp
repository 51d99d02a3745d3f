#include "tactic/TacticTroop.h"

nEvent::Event<nEvent::NullInfo> g_evNewTurn;

CTacticTroop::CTacticTroop() { g_evNewTurn.Subscribe(this, &CTacticTroop::OnNewTurn); }

CTacticTroop::~CTacticTroop() noexcept { g_evNewTurn.RemoveListener(this, &CTacticTroop::OnNewTurn); }

void CTacticTroop::OnNewTurn(nEvent::NullInfo& /*info*/) { m_bShot = false; }
