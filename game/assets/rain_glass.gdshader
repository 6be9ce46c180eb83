shader_type spatial;
render_mode blend_mix, depth_draw_never, cull_disabled, unshaded, fog_disabled;

// Rain running down a window pane. The cabin eases "wet" from 0 (dry glass, nothing drawn) to 1.
uniform float wet : hint_range(0.0, 1.0) = 0.0;

float hash(float p_n) {
	return fract(sin(p_n * 127.1) * 43758.5453);
}

void fragment() {
	vec2 uv = UV;
	// Columns of runnels, each with its own speed and phase, wobbling a little as they fall.
	float columns = 14.0;
	float column = floor(uv.x * columns);
	float speed = 0.25 + 0.35 * hash(column);
	float phase = hash(column + 17.0);
	float x = fract(uv.x * columns) - 0.5 + 0.12 * sin(uv.y * 23.0 + column);
	float y = fract(uv.y * 1.6 + TIME * speed + phase);
	float trail = smoothstep(0.09, 0.0, abs(x)) * smoothstep(0.0, 0.7, y);
	float drop = smoothstep(0.16, 0.0, length(vec2(x, (y - 0.92) * 2.5)));
	// A faint film over the whole pane, then the runnels and their heads on top.
	float film = 0.08;
	float amount = clamp(film + 0.45 * trail + 0.6 * drop, 0.0, 1.0) * wet;
	ALBEDO = vec3(0.78, 0.86, 0.92);
	ALPHA = amount;
}
