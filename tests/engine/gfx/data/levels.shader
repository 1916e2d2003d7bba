@shader Test/Levels
@queue Geometry+10
@tags RenderType=Opaque
@keywords _FOG _GLOW
@property _Tint color 1 0.5 0 1
@property _SrcBlend float 1
@property _DstBlend float 0
@lod 300
@pass Rich
@tags LightMode=Forward
@blend [_SrcBlend] [_DstBlend]
@zwrite off
@vertex
void main() {}
@fragment
void main() {}
@pass Caster
@tags LightMode=ShadowCaster
@vertex
void main() {}
@fragment
void main() {}
@lod 100
@pass Cheap
@tags LightMode=Forward
@vertex
void main() {}
@fragment
void main() {}
