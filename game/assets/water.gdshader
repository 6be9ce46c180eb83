// Lake, river and stream water: depth-tinted from the shore map, rippled by rain, frosted as it
// freezes, with a sun or moon glint.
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

varying vec3 world_pos;

void vertex() {
	world_pos = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
}

void fragment() {
	vec2 uv = (world_pos.xz - shore_map_origin) / shore_map_size;
	float depth = texture(shore_map, uv).r;
	vec3 shallow = vec3(0.32, 0.52, 0.5);
	vec3 deep = vec3(0.05, 0.18, 0.26);
	vec3 water = mix(shallow, deep, smoothstep(0.0, 0.6, depth));
	float ripple = sin(world_pos.x * 3.1 + TIME * 4.0) * sin(world_pos.z * 2.7 - TIME * 3.0);
	vec3 n = normalize(vec3(ripple * 0.05 * (0.3 + rain_amount), 1.0, 0.0));
	float glint = pow(max(dot(reflect(-normalize(sun_dir), n), normalize(CAMERA_POSITION_WORLD - world_pos)), 0.0), 64.0);
	vec3 ice = vec3(0.82, 0.88, 0.93);
	ALBEDO = mix(water, ice, freeze_amount);
	EMISSION = glint_color.rgb * glint * (sun_glint + night_glint) * (1.0 - freeze_amount);
	ROUGHNESS = mix(0.08, 0.6, freeze_amount);
	ALPHA = mix(mix(0.55, 0.92, smoothstep(0.0, 0.4, depth)), 1.0, freeze_amount);
}
