// Lines and outlines of the GUI in their vertex colour: no texture, no blending.
technique Line2D
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        Texture[0] = NULL;
    }
}
