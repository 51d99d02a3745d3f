// Struck-through bitmap text (a Text element's SetStriked): drawn as the effect "text" draws
// it (glyph alpha on unit 0, the string's colour texture on unit 1, the texture factor's
// alpha as the string's transparency), with a band of the string's colour across the middle
// of every line. Glyph quads span their line's model-space y from the line's number (top)
// to the next (bottom), so the fraction of the interpolated y is the height within the line.
sampler2D sGlyphs = sampler_state {
  MinFilter = Linear;
  MagFilter = Linear;
  MipFilter = None;
  AddressU = Clamp;
  AddressV = Clamp;
};
sampler2D sColour = sampler_state {
  MinFilter = Linear;
  MagFilter = Linear;
  MipFilter = None;
};

vertex_shader StrikedVS
{
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
    vTexCoord1 = vec4(iPosition.y, 0.0, 0.0, 1.0);
  }
}

pixel_shader StrikedPS
{
  void main() {
    vec4 glyph = texture(sGlyphs, vTexCoord0.xy);
    vec4 colour = texture(sColour, vTexCoord0.xy);
    float inLine = fract(vTexCoord1.x);
    float strike = (inLine > 0.50 && inLine < 0.58) ? 1.0 : 0.0;
    float alpha = max(glyph.a, strike) * d3d_TextureFactor.a;
    oColor = vec4(mix(glyph.rgb, vec3(1.0), strike) * colour.rgb, alpha);
  }
}

technique TextStriked
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = StrikedVS;
        PixelShader = StrikedPS;
    }
}
