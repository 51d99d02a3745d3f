/*
 * Cuts item texts to the length limit, turning cp1251 input into wide text first.
 */
#include "gui/DXUTItemList.h"

#include "gui/DXUTWideText.h"

std::wstring DXUTListItem::Cut(const std::wstring& text) {
  return text.size() > MAX_TEXT ? text.substr(0, MAX_TEXT) : text;
}

void DXUTListItem::SetText(const std::string& cp1251) { SetText(AnsiToWide(cp1251)); }
