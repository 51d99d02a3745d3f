// The standard look of 3D models outside the world map (the GUI's unit viewports): lit by the
// scene's lights through the model's material, its texture on stage 0 tinted by the lit colour.
technique Standart3D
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
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
    }
}
