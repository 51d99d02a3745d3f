// A flat colour with its own transparency, taken from the texture factor: no texture, no
// lighting. The model viewer draws its large background sphere with it, seen from inside
// (both sides drawn), behind everything (no depth written).
technique TFactorColorAlpha
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
        TextureFactor = 0x80304860;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        Texture[0] = NULL;
    }
}
