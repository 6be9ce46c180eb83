// Terrain ground: the baked vertex colours, snow settling on flat ground above the water line as the
// sky's snow amount grows, and rock detail on steep slopes.
shader_type spatial;
render_mode cull_back;

uniform float snow_amount : hint_range(0.0, 1.0) = 0.0;
uniform float snow_water_line = -0.55;
uniform sampler2D rock_albedo : source_color, hint_default_white, repeat_enable;
uniform sampler2D rock_normal : hint_normal, repeat_enable;
uniform float rock_scale = 0.22;

varying vec3 world_pos;
varying vec3 world_normal;

void vertex() {
	world_pos = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
	world_normal = normalize((MODEL_MATRIX * vec4(NORMAL, 0.0)).xyz);
}

void fragment() {
	vec3 base = COLOR.rgb;
	float steep = 1.0 - clamp(world_normal.y, 0.0, 1.0);
	vec3 rock = texture(rock_albedo, world_pos.xz * rock_scale).rgb;
	base = mix(base, base * rock * 1.6, smoothstep(0.3, 0.6, steep));
	float above_water = smoothstep(snow_water_line + 0.05, snow_water_line + 0.35, world_pos.y);
	float settle = snow_amount * above_water * (1.0 - smoothstep(0.35, 0.7, steep));
	ALBEDO = mix(base, vec3(0.93, 0.95, 1.0), settle);
	ROUGHNESS = mix(0.95, 0.7, settle);
}
