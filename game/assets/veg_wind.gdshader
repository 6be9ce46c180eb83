// Bushes, crowns, grass and reeds: the vertex colour times the instance colour, swaying in the wind above
// sway_base_y, bent aside where the player or an animal treads, whitened by snow from above.
shader_type spatial;
render_mode cull_disabled;

uniform float sway_base_y = 0.0;
uniform float sway_span = 1.0;
uniform float sway_strength = 0.05;
uniform float snow_amount : hint_range(0.0, 1.0) = 0.0;
uniform float flutter_strength = 0.0;
uniform float flutter_scale = 1.0;
// Brightness at the foot of the sway span, rising to full brightness at its top.
uniform float bottom_shade = 1.0;
uniform float backlight = 0.0;
uniform float alpha : hint_range(0.0, 1.0) = 1.0;
uniform vec3 sun_dir = vec3(0.3, 0.8, 0.5);
uniform sampler2D blade_tex : source_color, hint_default_white, filter_linear_mipmap;
uniform bool use_blade_tex = false;
// Grass cards are lit as if they faced the sky, so crossed cards do not flicker light and dark.
uniform bool normal_up = false;
uniform int trample_count = 0;
uniform vec3 trample_pos[8];
uniform float trample_energy[8];
uniform float trample_weight[8];

varying float sway_height;

void vertex() {
	vec3 world = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
	float h = clamp((VERTEX.y - sway_base_y) / max(sway_span, 0.001), 0.0, 1.0);
	sway_height = h;
	float bend = h * h;
	float phase = world.x * 0.37 + world.z * 0.29;
	vec2 sway = vec2(sin(TIME * 1.3 + phase), cos(TIME * 1.1 + phase * 1.3)) * sway_strength;
	sway += vec2(sin(TIME * 7.0 + world.x * flutter_scale), cos(TIME * 6.3 + world.z * flutter_scale)) * flutter_strength * h;

	vec2 push = vec2(0.0);
	for (int i = 0; i < min(trample_count, 8); i++) {
		vec2 away = world.xz - trample_pos[i].xz;
		float dist = length(away);
		float reach = 1.0 - smoothstep(0.0, 0.9, dist);
		push += normalize(away + vec2(0.0001)) * reach * trample_energy[i] * trample_weight[i];
	}
	// The offset is in world units; the instance basis is assumed close to uniform scale.
	VERTEX.xz += (sway + push * 0.4) * bend;
	VERTEX.y -= length(push) * 0.25 * bend;
}

void fragment() {
	vec4 blade = use_blade_tex ? texture(blade_tex, UV) : vec4(1.0);
	vec3 base = COLOR.rgb * blade.rgb;
	base *= mix(bottom_shade, 1.0, sway_height);
	vec3 view_up = (VIEW_MATRIX * vec4(0.0, 1.0, 0.0, 0.0)).xyz;
	if (normal_up) {
		NORMAL = view_up;
	}
	float up = clamp(dot(NORMAL, view_up), 0.0, 1.0);
	base = mix(base, vec3(0.92, 0.94, 0.98), snow_amount * smoothstep(0.2, 0.7, up));
	ALBEDO = base;
	vec3 sun_view = normalize((VIEW_MATRIX * vec4(sun_dir, 0.0)).xyz);
	BACKLIGHT = vec3(backlight) * COLOR.rgb * clamp(dot(-VIEW, sun_view), 0.0, 1.0);
	ROUGHNESS = 0.9;
	SPECULAR = 0.1;
	ALPHA = alpha * blade.a;
	ALPHA_SCISSOR_THRESHOLD = 0.4;
}
