// The cross-fade between scenes: the captured picture of the previous scene (tBackBuffer,
// set by the fade) drawn over the new one with the alpha in the top byte of dwTransparent.
texture tBackBuffer;
int dwTransparent = 0xFF000000;

technique ChangeScene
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
        TextureFactor = <dwTransparent>;

        Texture[0] = <tBackBuffer>;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = None;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
    }
}
