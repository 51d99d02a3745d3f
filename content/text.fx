// Bitmap text: the font's glyphs on stage 0 (their alpha is the letter's shape, their
// colour white or the glyph's own), the string's colour texture on stage 1 tinting them,
// and the texture factor's alpha as the string's transparency. Both stages read the glyph
// quads' one set of texture coordinates.
technique Text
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

        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Texture;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = TFactor;

        ColorOp[1] = Modulate;
        ColorArg1[1] = Texture;
        ColorArg2[1] = Current;
        AlphaOp[1] = SelectArg1;
        AlphaArg1[1] = Current;
        TexCoordIndex[1] = 0;
        ColorOp[2] = Disable;
        AlphaOp[2] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = None;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
        MinFilter[1] = Linear;
        MagFilter[1] = Linear;
        MipFilter[1] = None;
    }
}
