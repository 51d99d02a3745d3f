// The battle field's cell outlines: every vertex carries its colour (position + diffuse);
// no lighting, no texture; depth tested without writing, so the lines lie on the ground
// without hiding what stands on it.
technique Outline
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = False;
        ZFunc = LessEqual;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;

        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        Texture[0] = NULL;
    }
}
