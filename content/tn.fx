// A material of a key-frame animated model blended between two key frames by the tween factor,
// without specular light. Everything comes from the vertex shader constants the model's block sets:
// c0-c3 world x view x projection (rows), c4-c7 the world matrix without translation,
// c8 the eye, c9 (1 - t, t, 0, 0), c10-c14 the material (diffuse, ambient, specular,
// emissive, power), c15 the global ambient colour, from c16 four registers per light
// (direction towards the light, diffuse, specular, ambient). The sampler reads what the
// model set on unit 0.
sampler2D sBase = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap;
};

technique Anim
{
    pass P0
    {
        VertexShader = AnimVS;
        PixelShader = AnimPS;
    }
}

vertex_shader AnimVS
{
    const int LIGHTS = 4;

    void main()
    {
        vec4 w = d3d_VSConstant[9];  // (1 - t, t, 0, 0)
        vec3 p = iPosition.xyz * w.x + iPosition1.xyz * w.y;
        vec3 n = iNormal * w.x + iNormal1 * w.y;
        gl_Position = p.x * d3d_VSConstant[0] + p.y * d3d_VSConstant[1] + p.z * d3d_VSConstant[2] + d3d_VSConstant[3];
        vec3 worldPosition = p.x * d3d_VSConstant[4].xyz + p.y * d3d_VSConstant[5].xyz + p.z * d3d_VSConstant[6].xyz;
        vec3 normal = n.x * d3d_VSConstant[4].xyz + n.y * d3d_VSConstant[5].xyz + n.z * d3d_VSConstant[6].xyz;
        float normalLength = length(normal);
        if (normalLength > 0.0) normal /= normalLength;
        vec3 ambient = d3d_VSConstant[15].rgb;
        vec3 diffuse = vec3(0.0);
        for (int i = 0; i < LIGHTS; ++i)
        {
            int r = 16 + 4 * i;
            vec3 l = d3d_VSConstant[r].xyz;
            float nl = max(dot(normal, l), 0.0);
            diffuse += nl * d3d_VSConstant[r + 1].rgb;
            ambient += d3d_VSConstant[r + 3].rgb;
        }
        vec4 material = d3d_VSConstant[10];
        vDiffuse = vec4(d3d_VSConstant[13].rgb + d3d_VSConstant[11].rgb * ambient + material.rgb * diffuse, material.a);
        vSpecular = vec4(0.0);
        vTexCoord0 = iTexCoord0;
        vFog = d3d_FogFactor(gl_Position.w);  // the time of day's fog, by the depth from the eye
    }
}

pixel_shader AnimPS
{
    void main()
    {
        oColor = texture(sBase, vTexCoord0.xy) * vDiffuse;
    }
}
