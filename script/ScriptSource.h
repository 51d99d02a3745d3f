#pragma once
// Where script text comes from: the resource archives, through the file layer that reads a
// whole file into memory.
#include <string>

namespace nScript {

// The whole file at the path. A missing file raises the file layer's CGameException
// "Не найден файл - " + path.
std::string ReadScriptSource(const std::string& path);

}  // namespace nScript
