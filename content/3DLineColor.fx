// Coloured 3D lines: one colour per line, given as the device's texture factor; the line
// sets the depth test itself. Positions only, no lighting, no texture.
technique LineColor
{
    pass P0
    {
        ZWriteEnable = True;
        ZFunc = LessEqual;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;

        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        Texture[0] = NULL;
    }
}
