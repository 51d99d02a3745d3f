// The progress strip of the battle's loading picture. The program reads the two rectangles
// below (800 x 600 units) and sets mShift before it draws.
//   pass 0: the strip. Its picture is 16 horizontal bands, one per progress step: band k
//           shows the bar filled k / 15 of its length. The bands are drawn here rather than
//           read from a file; mShift scales v by 1/16 and moves it by progress/16, so the
//           quad shows one band.
//   pass 1: the strip's background, a dark frame.
// Mods change the rectangles and the colours here; the strip keeps its 16 bands.
float fX = 250;
float fY = 540;
float fWidth = 300;
float fHeight = 20;
float fXB = 244;
float fYB = 534;
float fWidthB = 312;
float fHeightB = 32;
float4x4 mShift = {1, 0, 0, 0,  0, 0.0625, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};
float4 cFilled = {0.85, 0.65, 0.2, 1.0};
float4 cEmpty = {0.15, 0.12, 0.1, 1.0};
float4 cFrame = {0.05, 0.04, 0.03, 1.0};

technique TacticalLoadLine
{
    pass P0
    {
        VertexShader = StripVS;
        PixelShader = StripPS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
    }
    pass P1
    {
        VertexShader = StripVS;
        PixelShader = FramePS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
    }
}

vertex_shader StripVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vec4 uv = vec4(iTexCoord0.xy, 1.0, 0.0);
    vTexCoord0 = vec4((uv * mShift).xy, iTexCoord0.xy);
  }
}

pixel_shader StripPS {
  void main() {
    // The band under this pixel and how far along the strip the pixel lies.
    float band = clamp(floor(vTexCoord0.y * 16.0), 0.0, 15.0);
    float filled = band / 15.0;
    oColor = vTexCoord0.x < filled ? cFilled : cEmpty;
  }
}

pixel_shader FramePS {
  void main() { oColor = cFrame; }
}
