#pragma once
// How a texture name turns into files. The name is lower-cased (code page 1251) and then:
//   "a_<count>_<speed>_<base>"  a frame set: count files "<stem>%03d<ext>", each shown for
//                               33.333332 / speed ms; ext is the last four characters of
//                               base when its fourth character from the end is '.', else
//                               ".dds" (and the stem is the whole base);
//   "<...>.bik"                 a video texture;
//   anything else               one image file; ".dds" is appended when the fourth
//                               character from the end is not '.'. A name starting
//                               with '/' is a path on disk and its file keeps its case.
#include <string>
#include <vector>

enum E_TEXTURE_KIND { TK_IMAGE, TK_FRAMES, TK_VIDEO };

struct ST_TEXTURE_NAME {
  E_TEXTURE_KIND m_eKind = TK_IMAGE;
  std::string m_sName;               // the lower-cased name: the handle's own name
  std::vector<std::string> m_Files;  // frame files in order; the image file; the video's name
  float m_fFrameMs = 0.0f;           // frame sets only
};

// The largest frame count a frame set may name.
constexpr int MAX_TEXTURE_FRAMES = 10000;

// The shortest frame time of an animated texture: 1 ms, a thousand frames per second, more
// than any display shows (a frame set's speed may therefore reach 33.333332). Frames that
// short keep the fixed step thousands of float steps above the accumulator it is taken
// from (the engine hands at most 300 ms to one update) and at most a few hundred steps in
// one update.
constexpr float MIN_TEXTURE_FRAME_MS = 1.0f;

// Throws CGameException naming the texture when a frame set does not follow the pattern,
// or its count is not 1..MAX_TEXTURE_FRAMES, or its speed is not a positive number that
// gives a finite frame time of at least MIN_TEXTURE_FRAME_MS.
ST_TEXTURE_NAME ParseTextureName(const std::string& name);

// Whether name ends with tail, compared byte for byte (names are lower-cased before).
bool TextureNameEndsWith(const std::string& name, const char* tail);
