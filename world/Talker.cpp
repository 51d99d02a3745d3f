#include "world/Talker.h"

// (Being built: comes with the conversations.)
CTalker::CTalker(CTextManager* /*textManager*/) : CRenderObject(std::string(), nullptr) { s_pInstance = this; }

CTalker::~CTalker() noexcept(false) {
  if (s_pInstance == this) s_pInstance = nullptr;
}

void CTalker::EndView() {}
