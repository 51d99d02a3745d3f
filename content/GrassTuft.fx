// The grass tufts around the hero. Every tuft copy of a layer is baked into one vertex
// buffer; POSITION.w names the copy's entry of BOXINSTANCEARRAY_POSITION, whose xyz place
// it inside its block and whose w is its fade (1 fully shown, 0 or less gone). g_mWorld
// moves the block to its centre. Lit by up to three directional lights (VDIR* point the
// way the light travels); a light of no colour adds nothing. Blades are darker at the foot
// (v = 1) than at the tip. Alpha-tested and blended, so cut-out blades stay crisp while far
// tufts fade out. A tuft faded below FADED_OUT shows no pixel (its alpha stays under half a
// step of 255, which the alpha test refuses): its triangles fall behind the far plane and
// are never shaded.
texture g_txScene;
float4x4 g_mWorld;
float4x4 g_mViewProj;
float4x4 g_mView;
float4 VDIR = {0, -1, 0, 0};
float4 VAMBIENT = {0, 0, 0, 0};
float4 VDIFFUSE = {0, 0, 0, 0};
float4 VDIR1 = {0, -1, 0, 0};
float4 VDIFFUSE1 = {0, 0, 0, 0};
float4 VDIR2 = {0, -1, 0, 0};
float4 VDIFFUSE2 = {0, 0, 0, 0};
float4 BOXINSTANCEARRAY_POSITION[210];
float FADED_OUT = 0.001953125;

sampler2D TuftSampler = sampler_state
{
    Texture = <g_txScene>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};

technique TShader_Instancing
{
    pass P0
    {
        VertexShader = TuftVS;
        PixelShader = TuftPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = True;
        AlphaFunc = Greater;
    }
}

// The same tufts with every vertex already in the world (POSITION.xyz) and its tuft's fade
// in TEXCOORD1.x: a layer drawn in one draw instead of one per quarter, the same picture.
technique TShader_Placed
{
    pass P0
    {
        VertexShader = TuftPlacedVS;
        PixelShader = TuftPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = True;
        AlphaFunc = Greater;
    }
}

vertex_shader TuftVS {
  void main() {
    vec4 place = BOXINSTANCEARRAY_POSITION[int(iPosition.w + 0.5)];
    if (place.w < FADED_OUT) {
      gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
      return;
    }
    vec4 world = vec4(iPosition.xyz + place.xyz, 1.0) * g_mWorld;
    gl_Position = world * g_mViewProj;
    // Blades are seen from both sides: the light counts on either face.
    vec3 n = normalize(iNormal + vec3(0.0, 0.001, 0.0));
    vec3 light = VAMBIENT.rgb;
    light += VDIFFUSE.rgb * abs(dot(n, -VDIR.xyz));
    light += VDIFFUSE1.rgb * abs(dot(n, -VDIR1.xyz));
    light += VDIFFUSE2.rgb * abs(dot(n, -VDIR2.xyz));
    // Without any light the tufts are shown fully lit rather than black.
    if (dot(VAMBIENT.rgb + VDIFFUSE.rgb + VDIFFUSE1.rgb + VDIFFUSE2.rgb, vec3(1.0)) <= 0.0) light = vec3(1.0);
    vDiffuse = vec4(clamp(light, 0.0, 1.0), clamp(place.w, 0.0, 1.0));
    vTexCoord0 = iTexCoord0;
    vec3 eye = (world * g_mView).xyz;
    vFog = d3d_FogFactor(length(eye));
  }
}

vertex_shader TuftPlacedVS {
  void main() {
    float fade = iTexCoord1.x;
    if (fade < FADED_OUT) {
      gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
      return;
    }
    vec4 world = vec4(iPosition.xyz, 1.0);
    gl_Position = world * g_mViewProj;
    vec3 n = normalize(iNormal + vec3(0.0, 0.001, 0.0));
    vec3 light = VAMBIENT.rgb;
    light += VDIFFUSE.rgb * abs(dot(n, -VDIR.xyz));
    light += VDIFFUSE1.rgb * abs(dot(n, -VDIR1.xyz));
    light += VDIFFUSE2.rgb * abs(dot(n, -VDIR2.xyz));
    if (dot(VAMBIENT.rgb + VDIFFUSE.rgb + VDIFFUSE1.rgb + VDIFFUSE2.rgb, vec3(1.0)) <= 0.0) light = vec3(1.0);
    vDiffuse = vec4(clamp(light, 0.0, 1.0), clamp(fade, 0.0, 1.0));
    vTexCoord0 = iTexCoord0;
    vec3 eye = (world * g_mView).xyz;
    vFog = d3d_FogFactor(length(eye));
  }
}

pixel_shader TuftPS {
  void main() {
    vec4 texel = texture(TuftSampler, vTexCoord0.xy);
    // Darker at the foot (v = 1) than at the tip (v = 0).
    float shade = mix(1.0, 0.6, clamp(vTexCoord0.y, 0.0, 1.0));
    oColor = vec4(texel.rgb * vDiffuse.rgb * shade, texel.a * vDiffuse.a);
  }
}
