// The hero choice figures as seen from the light: plain white on the black shadow texture,
// unlit and untextured. The shadow texture has no depth buffer, so no depth test either.
technique ChooseUnitShadow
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
