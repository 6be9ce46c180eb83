// The moon: a pale sphere lit from the side the phase puts the sun on (0 new, 0.5 full), faded by alpha.
shader_type spatial;
render_mode unshaded, blend_mix, depth_draw_never, fog_disabled;

uniform float phase : hint_range(0.0, 1.0) = 0.5;
uniform float alpha : hint_range(0.0, 1.0) = 0.0;

varying vec3 local_normal;

void vertex() {
	local_normal = normalize(VERTEX);
}

void fragment() {
	// The terminator sweeps across the disc once per cycle: at 0.5 the lit side faces the viewer.
	float angle = phase * 6.2831853;
	vec3 light_dir = vec3(sin(angle), 0.0, -cos(angle));
	float lit = smoothstep(-0.05, 0.08, dot(local_normal, light_dir));
	float maria = 0.9 + 0.1 * sin(local_normal.x * 9.0) * sin(local_normal.y * 7.0);
	ALBEDO = vec3(0.93, 0.94, 1.0) * maria * (0.06 + 0.94 * lit);
	ALPHA = alpha * (0.15 + 0.85 * lit);
}
