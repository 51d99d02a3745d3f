#include "gui/Message.h"

#include <algorithm>
#include <cmath>

#include "core/TruncateToInt.h"
#include "gui/LuaArgs.h"
#include "gui/MessageManager.h"
#include "gui/TopLayer.h"

namespace {

// A script's lifetime or fade of a message, in steps: NaN counts as 0, and the count is held
// below a billion steps (about a year of play).
constexpr int MAX_SCRIPT_STEPS = 1000000000;

}  // namespace

CMessage::CMessage(float size, const std::string& text, const std::string& font, char align,
                   const std::string& colorTex, unsigned fade)
    : nGUI::ToolTip(0, 0, size, text, font, align, colorTex, 1.0f, false, "", "", 0, 0, 0, 0) {
  m_nLife = std::max(static_cast<unsigned>(0.7 * 2.0 * static_cast<double>(text.size())), MIN_NATIVE_LIFE);
  // A fade of no steps would divide by zero: it lasts at least one step.
  m_nFade = std::max(fade, 1u);
  Enqueue();
}

CMessage::CMessage(nScript::TableGet& args)
    : nGUI::ToolTip(0, 0, nGUI::NumberArg(args, 2, 20.0f), nGUI::RequireString(args, 1),
                    nGUI::StringArg(args, 3, "fCenturyGothic"), '|', nGUI::StringArg(args, 4, "colorWhiteBlue.tga"),
                    1.0f, true, "", "", 0, 0, 0, 0) {
  const std::size_t length = GetString()->GetText().size();
  if (nGUI::HasArg(args, 5))
    m_nLife = static_cast<unsigned>(std::clamp(TruncateToInt(nGUI::RequireNumber(args, 5)), 0, MAX_SCRIPT_STEPS));
  else
    m_nLife = std::max(static_cast<unsigned>(2 * length), MIN_SCRIPT_LIFE);
  const float fade = nGUI::NumberArg(args, 6, static_cast<float>(DEFAULT_FADE));
  m_nFade = static_cast<unsigned>(std::clamp(TruncateToInt(fade), 1, MAX_SCRIPT_STEPS));
  Enqueue();
}

void CMessage::Enqueue() {
  nGUI::MoveToTopLayer(this);
  m_nSteps = 0;
  CMessageManager* manager = g_pMessageManager != nullptr ? g_pMessageManager : CSingleton<CMessageManager>::Instance();
  // Outside a GUI scene (the world map) the message joins the scene that holds the manager,
  // so that its steps run and it fades and goes; without a collector it would stay forever.
  if (m_pCollector == nullptr && manager->m_pCollector != nullptr) manager->m_pCollector->AddObject(this);
  m_pNode = manager->Add(this);
  m_bListed = true;
}

CMessage::~CMessage() noexcept(false) {
  if (g_pMessageManager != nullptr && m_bListed) g_pMessageManager->Remove(m_pNode);
}

void CMessage::FixedUpdate() {
  ++m_nSteps;
  if (m_nSteps < m_nLife) return;
  SetAlpha(1.0f - static_cast<float>(m_nSteps - m_nLife) / static_cast<float>(m_nFade));
  if (!m_bFading) {
    m_bFading = true;
    if (g_pMessageManager != nullptr) g_pMessageManager->ShiftUp();
  }
  if (m_nSteps >= m_nLife + m_nFade) m_bDone = true;
}

void CMessage::Update(float elapsedMs) {
  nGUI::ToolTip::Update(elapsedMs);
  if (m_bDone && !m_bDeletePending) delete this;
}

const ST_LUA_METHOD<CMessage>* CMessage::LuaMethods() {
  static const ST_LUA_METHOD<CMessage> methods[] = {{nullptr, nullptr}};
  return methods;
}

void RegisterMessageClass() { CLuaClass<CMessage>::Register("Message"); }
