@shader Velk/Skybox
@queue Background
@property _SkyTint color 0.5 0.7 1 1
@property _HorizonColor color 0.85 0.9 1 1
@property _GroundColor color 0.35 0.3 0.25 1
@common
#include "velk.glsl"

@pass Sky
@cull front
@zwrite off
@ztest lequal
@vertex
out vec3 v_Direction;
void main() {
  vec4 world = VelkObjectToWorld(in_Position);
  v_Direction = world.xyz - velk_CameraPosition.xyz;
  vec4 clip = VelkWorldToClip(world);
  // On the far plane, so that everything drawn before stays in front.
  gl_Position = clip.xyww;
}
@fragment
uniform vec4 _SkyTint;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
in vec3 v_Direction;
out vec4 o_Color;
void main() {
  float up = normalize(v_Direction).y;
  vec3 sky = mix(_HorizonColor.rgb, _SkyTint.rgb, clamp(up, 0.0, 1.0));
  vec3 color = up >= 0.0 ? sky : mix(_HorizonColor.rgb, _GroundColor.rgb, clamp(-up * 4.0, 0.0, 1.0));
  o_Color = vec4(color, 1.0);
}
