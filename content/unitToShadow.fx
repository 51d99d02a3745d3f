// A unit as the light sees it, for the shadow texture: plain white on the black clear,
// unlit and untextured. The shadow texture has no depth buffer, so no depth test either.
technique unitToShadow
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
        FogEnable = False;
        TextureFactor = 0xFFFFFFFF;

        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}
