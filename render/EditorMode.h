#pragma once
// The world editor's switch. The editor is either on or off for the whole run; world
// objects read the switch to choose between game mode (placed once, no tie to Lua) and
// editor mode (bound to their Lua tables, moves written back, selection boxes). The editor
// sets it before any world object exists; everything else only reads it.
bool IsWorldEditorEnabled();
void SetWorldEditorEnabled(bool enabled);
