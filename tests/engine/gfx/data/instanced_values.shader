@shader Test/InstancedValues
@instancing
@property _Speed float 1
@property _Tint color 1 1 1 1
@common
#include "velk.glsl"

@pass Forward
@tags LightMode=Forward
@vertex
VELK_INSTANCED(float, _Speed)
uniform vec4 _Tint;
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position * _Speed)) * _Tint; }
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
