// Lake, river and stream water: depth-tinted from the shore map, rippled by rain, frosted as it
// freezes, with a sun or moon glint. The stream ribbon and plunge pool set is_stream: they have no shore
// map, so they take their colours from the uniforms below, flow along flow_dir and foam along the banks.
shader_type spatial;
render_mode cull_disabled, depth_draw_opaque;

uniform sampler2D shore_map : hint_default_black, filter_linear;
uniform vec2 shore_map_origin = vec2(-300.0, -260.0);
uniform vec2 shore_map_size = vec2(369.0, 390.5);
uniform float shore_map_depth = 6.0;
uniform float rain_amount : hint_range(0.0, 1.0) = 0.0;
uniform float freeze_amount : hint_range(0.0, 1.0) = 0.0;
uniform vec3 sun_dir = vec3(0.3, 0.8, 0.5);
uniform float sun_glint = 1.0;
uniform vec4 glint_color : source_color = vec4(1.0, 0.95, 0.8, 1.0);
uniform float night_glint = 0.0;

uniform bool is_stream = false;
uniform float wave_height = 0.055;
uniform float wave_speed = 1.8;
uniform vec2 flow_dir = vec2(-0.85, -0.53);
uniform float refraction_distort = 0.045;
uniform vec4 shallow_color : source_color = vec4(0.27, 0.62, 0.8, 1.0);
uniform vec4 deep_color : source_color = vec4(0.06, 0.31, 0.54, 1.0);
uniform vec4 foam_color : source_color = vec4(0.93, 0.97, 1.0, 1.0);
uniform float foam_depth = 0.32;
uniform sampler2D screen_texture : hint_screen_texture, filter_linear_mipmap;

varying vec3 world_pos;
varying float wave;

void vertex() {
	world_pos = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
	wave = 0.0;
	if (is_stream) {
		// Ripples travel downstream; ice stills them.
		float phase = dot(world_pos.xz, flow_dir) * 1.7 - TIME * wave_speed;
		wave = sin(phase) * 0.6 + sin(phase * 2.3 + world_pos.x * 0.9) * 0.4;
		VERTEX.y += wave * wave_height * (1.0 - freeze_amount);
	}
}

void fragment() {
	vec3 water;
	float alpha;
	float foam = 0.0;
	vec2 ripple_dir = vec2(1.0, 0.0);
	if (is_stream) {
		// UV.x runs across the ribbon: foam gathers along the banks, the channel is deepest mid-stream.
		float bank = min(UV.x, 1.0 - UV.x) * 2.0;
		water = mix(shallow_color.rgb, deep_color.rgb, smoothstep(0.0, 0.8, bank));
		foam = (1.0 - smoothstep(0.0, foam_depth, bank)) * (0.6 + 0.4 * sin(UV.y * 9.0 - TIME * wave_speed * 2.0));
		foam = max(foam, smoothstep(0.7, 1.0, wave) * 0.35);
		ripple_dir = normalize(flow_dir);
		alpha = mix(shallow_color.a * 0.8, deep_color.a, smoothstep(0.0, 0.8, bank));
	} else {
		vec2 uv = (world_pos.xz - shore_map_origin) / shore_map_size;
		float depth = texture(shore_map, uv).r;
		vec3 shallow = vec3(0.32, 0.52, 0.5);
		vec3 deep = vec3(0.05, 0.18, 0.26);
		water = mix(shallow, deep, smoothstep(0.0, 0.6, depth));
		alpha = mix(0.55, 0.92, smoothstep(0.0, 0.4, depth));
	}
	float ripple = sin(world_pos.x * 3.1 + TIME * 4.0) * sin(world_pos.z * 2.7 - TIME * 3.0);
	vec3 n = normalize(vec3(ripple * 0.05 * (0.3 + rain_amount) * ripple_dir.x, 1.0, ripple * 0.05 * (0.3 + rain_amount) * ripple_dir.y));
	if (is_stream) {
		vec3 behind = texture(screen_texture, SCREEN_UV + n.xz * refraction_distort).rgb;
		water = mix(water, behind * water * 2.0, 0.25 * (1.0 - freeze_amount));
	}
	water = mix(water, foam_color.rgb, foam * foam_color.a);
	float glint = pow(max(dot(reflect(-normalize(sun_dir), n), normalize(CAMERA_POSITION_WORLD - world_pos)), 0.0), 64.0);
	vec3 ice = vec3(0.82, 0.88, 0.93);
	ALBEDO = mix(water, ice, freeze_amount);
	EMISSION = glint_color.rgb * glint * (sun_glint + night_glint) * (1.0 - freeze_amount);
	ROUGHNESS = mix(0.08, 0.6, freeze_amount);
	ALPHA = mix(alpha, 1.0, freeze_amount);
}
