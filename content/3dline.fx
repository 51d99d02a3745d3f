// Poly-lines: every vertex carries its colour (position + diffuse), shaded along each
// segment; no lighting, no texture, depth tested.
technique Line
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = True;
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
