// The default device state with the world editor on: the engine runs this effect in place
// of Default.fx (same pass, same clear colour; change it here to tell editing sessions apart).
int dwClearColor = 0xFF1C2430;  // ARGB

technique DefaultEdit
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = True;
        ZFunc = LessEqual;
        CullMode = CCW;
        FillMode = Solid;
        ShadeMode = Gouraud;
        Lighting = True;
        SpecularEnable = False;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
        AlphaFunc = Greater;
        AlphaRef = 0;
        FogEnable = False;
        TextureFactor = 0xFFFFFFFF;

        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = Linear;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
        MinFilter[1] = Linear;
        MagFilter[1] = Linear;
        MipFilter[1] = Linear;
    }
}
