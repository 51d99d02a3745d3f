// The banners (standards) carried above world figures: lit like the figures, but drawn from
// both sides, since the cloth is a thin panel seen from any direction as the figure turns.
technique Standard
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;

        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg2;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
    }
}
