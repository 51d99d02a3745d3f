#pragma once
// Root tracks kept as text: whitespace-separated numbers, the point count n and then n
// points written x, z, y. Each coordinate is multiplied by the scale and stored as (x, y, z).
// A malformed text (a count that is not a whole number, too few numbers, a word that is not
// a number) raises CGameException naming the file.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"

std::vector<D3DXVECTOR3> ParseTrackText(const char* text, std::size_t size, float scale,
                                        const std::string& fileName);
