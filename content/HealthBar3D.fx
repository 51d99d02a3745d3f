// The health bar above a battle creature. The game reads the sizes, colours and thresholds
// below (sizes in world units; colours 0xAARRGGBB): the bar is fWidth long and fHeight
// high, raised by the creature's box height x fHeightOffset x 2; it is green while the
// shown health ratio is above fYellowThresold, yellow while above fRedThresold, red below.
// The segment of a previewed blow is dwDamage, or dwDead when the blow kills (a skull then
// stands beside the bar).
//
// The game sets, per bar and frame, matrices that place the unit quad (x 0..1, y -0.5..0.5)
// in view space: mWorldFrame (the whole bar's back), mWorldHealth (the health part) and
// mHealthCutMatrix (the previewed damage); mTex scales u to the health shown; dwTFactor is
// the health colour and dwDamage the segment's colour. The camera's projection does the rest.
float fWidth = 3.0;
float fHeight = 0.35;
float fHeightOffset = 1.2;
int dwGreen = 0xFF30D040;
int dwYellow = 0xFFE8D020;
int dwRed = 0xFFE02818;
int dwDamage = 0xFFFFFFFF;
int dwDead = 0xFF101010;
float fYellowThresold = 0.5;
float fRedThresold = 0.25;

float4x4 mWorldFrame;
float4x4 mWorldHealth;
float4x4 mHealthCutMatrix;
float4x4 mTex;
int dwTFactor = 0xFF30D040;
float4 vFrameColor = {0.05, 0.05, 0.05, 0.75};

glsl {
  vec4 BarColour(int argb) {
    return vec4(float((argb >> 16) & 0xFF), float((argb >> 8) & 0xFF), float(argb & 0xFF),
                float((argb >> 24) & 0xFF)) / 255.0;
  }
}

technique HealthBar3D
{
    pass Frame
    {
        VertexShader = HealthFrameVS;
        PixelShader = HealthFramePS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
        FogEnable = False;
    }
    pass Health
    {
        VertexShader = HealthBarVS;
        PixelShader = HealthBarPS;
    }
    pass Damage
    {
        VertexShader = HealthCutVS;
        PixelShader = HealthCutPS;
    }
}

vertex_shader HealthFrameVS {
  void main() { gl_Position = (iPosition * mWorldFrame) * d3d_Projection; }
}

pixel_shader HealthFramePS {
  void main() { oColor = vFrameColor; }
}

vertex_shader HealthBarVS {
  void main() {
    gl_Position = (iPosition * mWorldHealth) * d3d_Projection;
    vTexCoord0 = vec4(iTexCoord0.xy, 0.0, 1.0) * mTex;  // u runs over the health shown
  }
}

pixel_shader HealthBarPS {
  void main() {
    oColor = BarColour(dwTFactor);
  }
}

vertex_shader HealthCutVS {
  void main() { gl_Position = (iPosition * mHealthCutMatrix) * d3d_Projection; }
}

pixel_shader HealthCutPS {
  void main() { oColor = BarColour(dwDamage); }
}
