// The falling water of the waterfall curtain and its edge veils: bands of foam streaming down the sheet
// (UV.y runs from the crest to the pool), thinner towards the edges, with sparkles where the sun catches it.
shader_type spatial;
render_mode cull_disabled, depth_draw_opaque;

uniform vec4 shallow_color : source_color = vec4(0.24, 0.78, 0.88, 0.85);
uniform vec4 deep_color : source_color = vec4(0.04, 0.36, 0.58, 0.95);
uniform vec4 foam_color : source_color = vec4(0.98, 1.0, 1.0, 1.0);
uniform vec3 sun_dir = vec3(0.35, 0.82, 0.45);
uniform float fall_speed = 6.8;
uniform float foam_amount : hint_range(0.0, 1.0) = 0.65;
uniform float refraction_strength = 0.055;
uniform float sparkle_intensity = 2.6;
uniform float emission_strength = 0.32;
uniform sampler2D screen_texture : hint_screen_texture, filter_linear_mipmap;

float hash(vec2 p) {
	return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float streaks(vec2 uv) {
	vec2 cell = vec2(uv.x * 24.0, uv.y * 6.0 - TIME * fall_speed * 0.35);
	vec2 i = floor(cell);
	vec2 f = fract(cell);
	float a = mix(hash(i), hash(i + vec2(1.0, 0.0)), smoothstep(0.0, 1.0, f.x));
	float b = mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), smoothstep(0.0, 1.0, f.x));
	return mix(a, b, smoothstep(0.0, 1.0, f.y));
}

void fragment() {
	float edge = sin(3.14159 * UV.x);
	float s = streaks(UV);
	float foam = smoothstep(1.0 - foam_amount, 1.0, s) + smoothstep(0.8, 1.0, UV.y) * foam_amount;
	vec3 water = mix(deep_color.rgb, shallow_color.rgb, s * edge);
	vec3 behind = texture(screen_texture, SCREEN_UV + vec2(s - 0.5, 0.0) * refraction_strength).rgb;
	water = mix(water, behind * water * 2.0, 0.2);
	vec3 color = mix(water, foam_color.rgb, clamp(foam, 0.0, 1.0));
	vec3 sun_view = normalize((VIEW_MATRIX * vec4(sun_dir, 0.0)).xyz);
	float sparkle = pow(max(dot(reflect(-sun_view, NORMAL), VIEW), 0.0), 48.0) * step(0.93, hash(floor(UV * vec2(64.0, 128.0)) + floor(TIME * 8.0)));
	ALBEDO = color;
	EMISSION = color * emission_strength + foam_color.rgb * sparkle * sparkle_intensity;
	ROUGHNESS = 0.15;
	ALPHA = mix(shallow_color.a, deep_color.a, s) * mix(0.55, 1.0, edge);
}
