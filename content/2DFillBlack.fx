// Solid black fills of the GUI: the texture factor's black, no texture.
technique FillBlack
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = False;
        TextureFactor = 0xFF000000;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        Texture[0] = NULL;
    }
}
