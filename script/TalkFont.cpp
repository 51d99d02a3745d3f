#include "script/TalkFont.h"

#include <string>

#include "script/LOTable.h"

void ST_TALK_FONT::Read(lua::CLOTable& t, ST_TEXT_DESC& desc) {
  const std::string flag = t.GetString(1.0f);
  desc.m_cColor = flag.empty() ? '\0' : flag[0];
  desc.m_sText = t.GetString(2.0f);
  desc.m_fSize = t.GetNumber(3.0f);
  desc.m_sFont = t.GetString(4.0f);
}
