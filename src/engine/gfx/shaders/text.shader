@shader Velk/Text
@queue Transparent
@tags RenderType=Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _FaceTex texture white
@property _FaceScaleX float 1
@property _FaceScaleY float 1
@property _FaceOffsetX float 0
@property _FaceOffsetY float 0
@property _ZTest float 8
@common
#include "velk.glsl"

@pass Default
@cull off
@zwrite off
@ztest [_ZTest]
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform vec4 _Color;
out vec2 v_UV;
out vec2 v_Face;
out vec4 v_Color;
// How far the glyph's edge moves outwards (bold), from the first UV set's third component.
out float v_Weight;
void main() {
  v_UV = in_UV0;
  v_Face = in_UV1;
  v_Color = _Color * in_Color;
  v_Weight = in_Tangent.x;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
// The red channel holds a signed distance to the glyph's outline: 0.5 on it, more inside.
uniform sampler2D _MainTex;
// A picture laid across the glyph faces, spanning the rendered text.
uniform sampler2D _FaceTex;
uniform float _FaceScaleX;
uniform float _FaceScaleY;
uniform float _FaceOffsetX;
uniform float _FaceOffsetY;
in vec2 v_UV;
in vec2 v_Face;
in vec4 v_Color;
in float v_Weight;
out vec4 o_Color;
void main() {
  float distance = texture(_MainTex, v_UV).r;
  float edge = 0.5 - v_Weight;
  float width = max(fwidth(distance) * 0.7, 1e-3);
  float coverage = smoothstep(edge - width, edge + width, distance);
  vec2 faceUV = v_Face * vec2(_FaceScaleX, _FaceScaleY) + vec2(_FaceOffsetX, _FaceOffsetY);
  vec4 face = texture(_FaceTex, faceUV);
  o_Color = vec4(v_Color.rgb * face.rgb, v_Color.a * face.a * coverage);
}
