@shader Velk/Home/PlantShadow
@queue Transparent
@tags RenderType=Transparent
@instancing
@property _ShadowColor color 0.05 0.12 0.02 0.35
@property _AlphaScale float 1
@common
#include "velk.glsl"

// A plant's fake shadow: its mesh pressed flat onto the ground along the main light.
@pass Forward
@tags LightMode=Forward
@zwrite off
@cull off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
VELK_INSTANCED(float, _AlphaScale)
out float v_Alpha;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  vec3 toLight = normalize(velk_MainLightPosition.xyz);
  float up = max(toLight.y, 0.2);
  world.xz -= toLight.xz / up * world.y;
  world.y = 0.02;
  v_Alpha = _AlphaScale;
  gl_Position = VelkWorldToClip(world);
}
@fragment
uniform vec4 _ShadowColor;
in float v_Alpha;
out vec4 o_Color;
void main() { o_Color = vec4(_ShadowColor.rgb, _ShadowColor.a * v_Alpha); }
