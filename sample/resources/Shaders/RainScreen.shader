@shader Velk/World/RainScreen
@queue Overlay
@tags RenderType=Transparent
@property _Color color 0.78 0.84 0.95 0.42
@property _Density float 1
@common
#include "velk.glsl"

// Rain over the whole view, drawn by the camera's rain effect: three layers of thin streaks that
// fall down the screen and slant a little, the nearer layers longer, brighter and faster. The
// quad's texture coordinates span the screen, whatever the camera's field of view or height, and
// the streaks are laid out in screen pixels.

@pass Forward
@tags LightMode=Forward
@cull off
@zwrite off
@ztest always
@blend SrcAlpha OneMinusSrcAlpha
@vertex
void main() {
  gl_Position = vec4(in_UV0 * 2.0 - 1.0, 0.0, 1.0);
}
@fragment
uniform vec4 _Color;
uniform float _Density;
out vec4 o_Color;

float Hash(vec2 cell) {
  return fract(sin(dot(cell, vec2(127.1, 311.7))) * 43758.5453);
}

// One layer: `columns` streak lanes across the screen's width; each lane holds a drop in some of
// its cells, `length` of a cell long, that slides down at `speed` cells a second.
float Layer(vec2 screen, float columns, float speed, float length, float width, float seed) {
  vec2 uv = vec2(screen.x * _ScreenParams.x / _ScreenParams.y, screen.y);
  uv.x += uv.y * 0.14;
  float lane = floor(uv.x * columns);
  float across = fract(uv.x * columns);
  float laneSeed = Hash(vec2(lane, seed));
  float fall = uv.y * columns * 0.6 + _Time.y * speed * (0.8 + 0.4 * laneSeed) + laneSeed * 7.0;
  float cell = floor(fall);
  float along = fract(fall);
  float drop = Hash(vec2(lane, cell + seed * 13.0));
  if (drop > 0.3 * _Density) return 0.0;
  float center = 0.25 + 0.5 * Hash(vec2(cell, lane + seed));
  float thin = 1.0 - smoothstep(0.0, width, abs(across - center));
  // The head is at the bottom of the streak (low `along`), the tail fades upwards.
  float streak = step(along, length) * (1.0 - along / length);
  return thin * streak;
}

void main() {
  vec2 screen = gl_FragCoord.xy / _ScreenParams.xy;
  float rain = Layer(screen, 24.0, 12.0, 0.3, 0.06, 1.0) * 0.45 +
               Layer(screen, 15.0, 10.0, 0.35, 0.05, 2.0) * 0.7 +
               Layer(screen, 9.0, 8.0, 0.4, 0.04, 3.0);
  o_Color = vec4(_Color.rgb, _Color.a * clamp(rain, 0.0, 1.0));
}
