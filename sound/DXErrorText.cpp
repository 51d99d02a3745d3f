/*
 * Builds readable messages for failed sound steps from a small table of result codes. Both public
 * functions look the code up through FindText, and a code without an entry reads as "Unknown".
 */
#include "sound/DXErrorText.h"

#include <cstdio>

namespace NSound {

namespace {

struct ST_RESULT_TEXT {
  HRESULT code;
  const char* name;
  const char* description;
};

// The codes have their top bit set, so the literals are unsigned and need the cast to HRESULT.
constexpr ST_RESULT_TEXT RESULT_TEXTS[] = {
    {static_cast<HRESULT>(0x80004005u), "E_FAIL", "An undetermined error occurred"},
    {static_cast<HRESULT>(0x80070057u), "E_INVALIDARG", "An invalid parameter was passed to the returning function"},
    {static_cast<HRESULT>(0x800401F0u), "CO_E_NOTINITIALIZED", "CoInitialize has not been called."},
    {static_cast<HRESULT>(0x8007000Eu), "E_OUTOFMEMORY", "Ran out of memory"},
};

const ST_RESULT_TEXT* FindText(HRESULT result) {
  for (const ST_RESULT_TEXT& text : RESULT_TEXTS) {
    if (text.code == result) return &text;
  }
  return nullptr;
}

}  // namespace

const char* DXErrorDescription(HRESULT result) {
  const ST_RESULT_TEXT* text = FindText(result);
  return text != nullptr ? text->description : "Unknown";
}

std::string DXErrorText(const char* step, HRESULT result, const char* file, int line) {
  const ST_RESULT_TEXT* text = FindText(result);
  // A null step or file counts as empty text, since a std::string must not be built from null.
  std::string message = step != nullptr ? step : "";
  message += "DX Error:";
  message += text != nullptr ? text->name : "Unknown";
  message += "\nDX Description:";
  message += DXErrorDescription(result);
  message += "\n";
  char where[64];
  // The fixed text takes 11 characters and a 32-bit int at most 11 more, so 64 bytes are enough.
  std::snprintf(where, sizeof(where), "\n---line = %d", line);
  message += "\n---in file - '";
  message += file != nullptr ? file : "";
  message += "'";
  message += where;
  return message;
}

}  // namespace NSound
