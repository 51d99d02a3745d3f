#pragma once
// The Lua function WorldMapMarks(), through which the map screen learns where things stand
// on the engine's world level. It answers a table
//   { extent = {minX, maxX, minZ, maxZ},  -- the height map's area, which the map picture covers
//     hero   = {x, z},                    -- absent without a hero
//     towns  = { {name, x, z}, ... },
//     armies = { {name, x, z}, ... } }    -- the enemy armies still on the map (enabled)
// read live at the call, or nil while there is no world level or no height map.

// Registers WorldMapMarks with the Lua state (the world level's globals call it).
void RegisterWorldMapMarks();
