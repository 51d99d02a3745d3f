// The battle field's cell outlines: every vertex carries its colour (position + diffuse);
// no lighting, no texture; drawn over the ground before the creatures, which stand on
// the lines.
technique Outline
{
    pass P0
    {
        // No depth test: away from the camera the terrain's mesh is coarser than its
        // heights and would hide marks laid on them; the battle draws its creatures after.
        ZEnable = False;
        ZWriteEnable = False;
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
