// One aurora curtain: soft vertical folds blending color_a at the foot into color_b at the top, drifting
// with time and offset by phase, and as strong as strength (0 draws nothing).
shader_type spatial;
render_mode unshaded, blend_add, depth_draw_never, cull_disabled, fog_disabled;

uniform vec4 color_a : source_color = vec4(0.25, 1.0, 0.55, 1.0);
uniform vec4 color_b : source_color = vec4(0.3, 0.7, 1.0, 1.0);
uniform float phase = 0.0;
uniform float strength : hint_range(0.0, 1.0) = 0.0;

void fragment() {
	float t = TIME * 0.12 + phase;
	float folds = 0.55 + 0.45 * sin(UV.x * 11.0 + sin(UV.x * 3.0 + t) * 2.4 + t * 1.7);
	float rays = 0.7 + 0.3 * sin(UV.x * 57.0 + t * 4.0);
	float height = 1.0 - UV.y;
	float foot = smoothstep(0.0, 0.18, height);
	float top = 1.0 - smoothstep(0.45, 1.0, height);
	float sides = smoothstep(0.0, 0.15, UV.x) * smoothstep(0.0, 0.15, 1.0 - UV.x);
	ALBEDO = mix(color_a.rgb, color_b.rgb, height);
	ALPHA = clamp(folds * rays * foot * top * sides * strength * 0.8, 0.0, 1.0);
}
