// The creatures of the enemy's side in a battle: lit and textured as "Creature", then
// tinted a little toward red on stage 1 so that the two sides read apart.
technique CreatureEnemy
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;

        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg2;
        AlphaArg2[0] = Diffuse;
        TextureFactor = 0xFFFFC0B0;
        ColorOp[1] = Modulate;
        ColorArg1[1] = Current;
        ColorArg2[1] = TFactor;
        AlphaOp[1] = SelectArg1;
        AlphaArg1[1] = Current;
        ColorOp[2] = Disable;
        AlphaOp[2] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
    }
}
