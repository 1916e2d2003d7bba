// What every engine shader shares: the camera and object transforms, the mesh streams, time, the
// main light, ambient light, fog and main-light shadows.
uniform mat4 velk_MatrixV;
uniform mat4 velk_MatrixP;
uniform mat4 velk_MatrixVP;
uniform vec4 velk_CameraPosition;
// (t / 20, t, 2t, 3t), t in seconds of scaled time.
uniform vec4 _Time;
// (width, height, 1 + 1 / width, 1 + 1 / height) of the camera's target in pixels.
uniform vec4 _ScreenParams;
// Direction towards the main light (w 0) and its colour times intensity.
uniform vec4 velk_MainLightPosition;
uniform vec4 velk_MainLightColor;
// Up to four point lights besides the main one: position and range, colour times intensity.
uniform int velk_AdditionalLightsCount;
uniform vec4 velk_AdditionalLightsPosition[4];
uniform vec4 velk_AdditionalLightsColor[4];
uniform vec4 velk_AmbientSky;
uniform vec4 velk_AmbientEquator;
uniform vec4 velk_AmbientGround;
// Fog: colour, and (start, end, density, mode) with mode 0 off, 1 linear, 2 exponential,
// 3 exponential squared.
uniform vec4 velk_FogColor;
uniform vec4 velk_FogParams;

#ifdef VELK_VERTEX
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 2) in vec4 in_Tangent;
layout(location = 3) in vec4 in_Color;
layout(location = 4) in vec2 in_UV0;
layout(location = 5) in vec2 in_UV1;
#ifdef INSTANCING_ON
layout(location = 8) in mat4 in_InstanceMatrix;
#define VELK_OBJECT_TO_WORLD in_InstanceMatrix
// A value that each instance carries on its own (read in the vertex stage).
#define VELK_INSTANCED(type, name) in type name;
#else
uniform mat4 velk_ObjectToWorld;
#define VELK_OBJECT_TO_WORLD velk_ObjectToWorld
#define VELK_INSTANCED(type, name) uniform type name;
#endif

vec4 VelkObjectToWorld(vec3 position) { return VELK_OBJECT_TO_WORLD * vec4(position, 1.0); }
vec3 VelkObjectToWorldNormal(vec3 normal) {
  return normalize(mat3(VELK_OBJECT_TO_WORLD) * normal);
}
vec4 VelkWorldToClip(vec4 world) { return velk_MatrixVP * world; }
#endif

vec3 VelkAmbient(vec3 normal) {
  float up = normal.y;
  vec3 sky = mix(velk_AmbientEquator.rgb, velk_AmbientSky.rgb, clamp(up, 0.0, 1.0));
  return mix(sky, velk_AmbientGround.rgb, clamp(-up, 0.0, 1.0));
}

// Diffuse light of the additional lights at a point, fading to nothing at each light's range.
vec3 VelkAdditionalLights(vec3 worldPosition, vec3 normal) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= velk_AdditionalLightsCount) break;
    vec3 toLight = velk_AdditionalLightsPosition[i].xyz - worldPosition;
    float range = max(velk_AdditionalLightsPosition[i].w, 1e-4);
    float distanceSquared = dot(toLight, toLight);
    float fade = clamp(1.0 - distanceSquared / (range * range), 0.0, 1.0);
    float diffuse = max(dot(normal, toLight * inversesqrt(max(distanceSquared, 1e-8))), 0.0);
    sum += velk_AdditionalLightsColor[i].rgb * diffuse * fade * fade;
  }
  return sum;
}

vec3 VelkApplyFog(vec3 color, vec3 worldPosition) {
  float mode = velk_FogParams.w;
  if (mode < 0.5) return color;
  float distance = length(worldPosition - velk_CameraPosition.xyz);
  float visible;
  if (mode < 1.5) {
    visible = (velk_FogParams.y - distance) / max(velk_FogParams.y - velk_FogParams.x, 1e-4);
  } else if (mode < 2.5) {
    visible = exp(-velk_FogParams.z * distance);
  } else {
    float d = velk_FogParams.z * distance;
    visible = exp(-d * d);
  }
  return mix(velk_FogColor.rgb, color, clamp(visible, 0.0, 1.0));
}

#ifdef VELK_FRAGMENT
uniform highp sampler2DShadow _MainLightShadowmapTexture;
uniform mat4 _MainLightWorldToShadow;
// (strength, soft, 0, 0)
uniform vec4 _MainLightShadowParams;
uniform vec4 _MainLightShadowOffset0;
uniform vec4 _MainLightShadowOffset1;
uniform vec4 _MainLightShadowOffset2;
uniform vec4 _MainLightShadowOffset3;

// 1 where the main light reaches the point, down to 1 - strength in full shadow.
float VelkMainLightShadow(vec3 worldPosition) {
#if defined(_MAIN_LIGHT_SHADOWS) && !defined(_RECEIVE_SHADOWS_OFF)
  vec4 coord = _MainLightWorldToShadow * vec4(worldPosition, 1.0);
  coord.xyz /= coord.w;
  if (coord.x <= 0.0 || coord.x >= 1.0 || coord.y <= 0.0 || coord.y >= 1.0 || coord.z >= 1.0) {
    return 1.0;
  }
  float lit;
#ifdef _SHADOWS_SOFT
  lit = 0.25 * (texture(_MainLightShadowmapTexture, coord.xyz + _MainLightShadowOffset0.xyz) +
                texture(_MainLightShadowmapTexture, coord.xyz + _MainLightShadowOffset1.xyz) +
                texture(_MainLightShadowmapTexture, coord.xyz + _MainLightShadowOffset2.xyz) +
                texture(_MainLightShadowmapTexture, coord.xyz + _MainLightShadowOffset3.xyz));
#else
  lit = texture(_MainLightShadowmapTexture, coord.xyz);
#endif
  return mix(1.0, lit, _MainLightShadowParams.x);
#else
  return 1.0;
#endif
}
#endif
