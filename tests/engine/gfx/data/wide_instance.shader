@shader Test/WideInstance
@instancing
@property _A color 0 0 0 1
@property _B color 0 0 0 1
@property _C color 0 0 0 1
@property _Shade color 0 0 0 1
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@vertex
VELK_INSTANCED(vec4, _A)
VELK_INSTANCED(vec4, _B)
VELK_INSTANCED(vec4, _C)
VELK_INSTANCED(vec4, _Shade)
out vec4 v_Color;
void main() {
  v_Color = vec4(_A.r + _Shade.r, _B.g + _Shade.g, _C.b + _Shade.b, 1.0);
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = v_Color; }
