#pragma once
// Reads a ".skm" file held in memory into its records, checking every count, index and
// length against the data: a malformed file raises CGameException naming the file.
//
// Layout (little-endian; strings are a uint32 length and the bytes): int32 skeleton count,
// the skeleton records, int32 matrix count, the matrix records, the box (8 float3).
// Skeleton record: name; indices (uint32 n, n x uint16); points and point normals
// (uint32 n, n x float3 each); uv (uint32 n, n x float2); bone ranges (uint32 n, n x
// {int32 first, int32 end}); one-, two-, three- and four-bone records (2, 12, 20 and 24
// bytes: point indices, two bytes of padding in the three-bone record, weights);
// materials; uint32 track index. Matrix record: uint32 k and k bytes passed over;
// vertices (uint32 V, V x 32 bytes); indices; materials; uint32 track index. Material:
// 68-byte D3DMATERIAL9, texture name (at most 255 bytes), uint16 start index.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mesh/SkinRecords.h"

namespace NSkinAnimation {

ST_SKM_CONTENTS ReadSkmContents(const std::string& fileName, const std::uint8_t* data, std::size_t size);

}  // namespace NSkinAnimation
