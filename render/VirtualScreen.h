#pragma once
// The virtual screen of 2D drawing: whatever the real resolution, positions and sizes of
// 2D objects, GUI elements and the cursor are given in these units, y down.
constexpr float VIRTUAL_SCREEN_WIDTH = 800.0f;
constexpr float VIRTUAL_SCREEN_HEIGHT = 600.0f;
