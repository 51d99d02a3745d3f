// Near trees in 3D: the trunk, the swaying foliage (the model's animated first child) and the
// stump, textured by their models and lit by the scene's lights. The top byte of dwTFactor
// fades the tree while it turns into its planes; dwAlphaRef cuts the leaves' transparent
// parts (the game scales it with the fade). StumpShadow draws a stump white for the light's
// view.
int      dwTFactor = 0xFFFFFFFF;
int      dwAlphaRef = 96;

technique Trunk
{
    pass P0
    {
        ZEnable = True;
        CullMode = CCW;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
        TextureFactor = <dwTFactor>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = Linear;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
    }
}

technique Foliage
{
    pass P0
    {
        ZEnable = True;
        CullMode = None;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = True;
        AlphaFunc = Greater;
        AlphaRef = <dwAlphaRef>;
        TextureFactor = <dwTFactor>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = Linear;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
    }
}

technique Stump
{
    pass P0
    {
        ZEnable = True;
        CullMode = CCW;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}

technique StumpShadow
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
