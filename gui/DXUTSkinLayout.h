#pragma once
// Where the parts of the dialog kit's skin picture "EditorSkin.tga" lie (texels of the
// 128 x 128 picture, left, top, right, bottom). The picture's generator draws the parts at
// these places and the kit reads them from here, so both always agree.
namespace nDXUTSkin {

struct ST_SKIN_RECT {
  int left, top, right, bottom;
};

constexpr int SIZE = 128;
constexpr ST_SKIN_RECT BUTTON{0, 0, 64, 32};         // raised face with a light rim
constexpr ST_SKIN_RECT FIELD{64, 0, 128, 32};        // light field with a dark rim
constexpr int FIELD_RIM = 2;                         // the field's rim, in texels
constexpr ST_SKIN_RECT CHECK_BOX{0, 32, 32, 64};     // a framed square
constexpr ST_SKIN_RECT CHECK_MARK{32, 32, 64, 64};   // a tick, the rest transparent
constexpr ST_SKIN_RECT RADIO_BOX{64, 32, 96, 64};    // a ring
constexpr ST_SKIN_RECT RADIO_DOT{96, 32, 128, 64};   // a dot, the rest transparent
constexpr ST_SKIN_RECT DROP_BUTTON{0, 64, 32, 96};   // a face with a downward arrow
constexpr ST_SKIN_RECT DROP_LIST{32, 64, 96, 96};    // the light back of an open list

}  // namespace nDXUTSkin
