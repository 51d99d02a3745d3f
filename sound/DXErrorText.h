#pragma once
// The text of a failed sound step: the step's name, the result code's symbolic name and
// description, and where it failed:
//   "<step>DX Error:<name>\nDX Description:<description>\n\n---in file - '<file>'\n---line = <line>"
#include <string>

#include "platform/WinTypes.h"

namespace NSound {

std::string DXErrorText(const char* step, HRESULT result, const char* file, int line);
// The description of a result code ("Unknown" for codes it does not know).
const char* DXErrorDescription(HRESULT result);

}  // namespace NSound
