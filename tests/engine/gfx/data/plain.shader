@shader Test/Plain
@instancing
@pass Forward
@tags LightMode=Forward
@vertex
void main() {}
@fragment
void main() {}
