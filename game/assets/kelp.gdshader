// Lake-bed kelp: ribbons that sway more towards the tip, darker at the foot, lit from both sides.
// The game sets none of these; they are the look's own defaults.
shader_type spatial;
render_mode cull_disabled;

uniform vec4 foot_color : source_color = vec4(0.06, 0.18, 0.08, 1.0);
uniform vec4 tip_color : source_color = vec4(0.32, 0.52, 0.18, 1.0);
uniform float sway_strength = 0.22;
uniform float sway_speed = 0.9;
uniform float roughness_value : hint_range(0.0, 1.0) = 0.85;

void vertex() {
	// Instance origin in the world, so neighbouring blades sway out of step.
	vec3 root = (MODEL_MATRIX * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
	float phase = root.x * 0.7 + root.z * 0.45;
	float bend = UV.y * UV.y;
	VERTEX.x += sin(TIME * sway_speed + phase) * sway_strength * bend;
	VERTEX.z += cos(TIME * sway_speed * 0.8 + phase * 1.3) * sway_strength * 0.6 * bend;
}

void fragment() {
	vec3 color = mix(foot_color.rgb, tip_color.rgb, UV.y);
	// A soft darker edge makes the flat ribbon read as a leaf.
	float edge = abs(UV.x - 0.5) * 2.0;
	ALBEDO = color * mix(1.0, 0.75, edge * edge);
	ROUGHNESS = roughness_value;
	SPECULAR = 0.15;
	BACKLIGHT = vec3(0.25, 0.4, 0.15);
}
