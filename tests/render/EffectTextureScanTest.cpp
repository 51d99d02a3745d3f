// The scan of effect text for "texture" declarations.
#include "render/EffectTextureScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Names = std::vector<std::string>;

TEST(EffectTextureScanTest, DeclarationsBeforeTheFirstTechnique) {
  const char* text =
      "float4x4 mWorld;\n"
      "texture tDiffuse;\n"
      "string sDiffuse = \"grass.dds\";\n"
      "TEXTURE\ttMask,texture tDetail;\r\n"
      "technique Main { pass P0 { } }\n"
      "texture tAfter;\n";
  // Names come back in text order. The keyword matches in any case and may be followed by a tab, a
  // comma may precede the next declaration, and tAfter is dropped because the scan stops at the
  // technique.
  EXPECT_EQ(ScanEffectTextures(text), (Names{"tDiffuse", "tMask", "tDetail"}));
}

TEST(EffectTextureScanTest, CommentsStringsAndTheEnd) {
  struct Case {
    const char* text;
    Names names;
  };
  // A "technique" inside a comment or string must not end the scan, and "//" inside a string must
  // not start a comment. An unclosed comment swallows the rest of the text.
  const Case cases[] = {
      {"// texture tOld;\ntexture tNew;", {"tNew"}},
      {"/* texture tOld;\n technique */ texture tNew;", {"tNew"}},
      {"texture tA;// technique\ntexture tB;", {"tA", "tB"}},
      {"string s = \"texture tNot; technique\"; texture tYes;", {"tYes"}},
      {"string s = \"a//b.dds\"; texture tYes;", {"tYes"}},
      {"texture", {}},           // nothing after the keyword
      {"texture ;;  ,\n", {}},
      {"/* unterminated texture tX;", {}},
      {"technique T; texture tX;", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanEffectTextures(c.text), c.names) << c.text;
}
