// The video sprite: pre-transformed vertices (x, y in pixels) with a colour, the video
// texture on stage 0.
technique Movie
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;

        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = None;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
    }
}
