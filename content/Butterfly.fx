// The butterflies: the model's colour swatch on stage 0, unlit, both sides of the thin wings
// drawn, blended by the alpha of dwTfactor, which each butterfly lowers from 255 to 0 while
// it climbs away. The wing beat is tweened between key frames by the vertex stage.
int dwTfactor = 0xFFFFFFFF;

sampler2D ButterflyColour = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Wrap; AddressV = Wrap;
};

technique Butterfly
{
    pass P0
    {
        PixelShader = ButterflyPS;
        TextureFactor = <dwTfactor>;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
    }
}

pixel_shader ButterflyPS {
  void main() {
    vec4 colour = texture(ButterflyColour, vTexCoord0.xy);
    oColor = vec4(colour.rgb * vDiffuse.rgb, d3d_TextureFactor.a);
  }
}
