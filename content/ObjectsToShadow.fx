// A scenery object as the light sees it, for the static shadow texture: plain white on the
// black clear, unlit and untextured, with no depth test (the shadow texture has no depth
// buffer). Every scenery object shares it.
technique ObjectsToShadow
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
