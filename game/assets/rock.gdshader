// Rocks, boulders and reef stones: the grey vertex colour times the instance colour, darker and glossier
// where the stone sits below the water line.
shader_type spatial;
render_mode cull_disabled;

uniform float water_line = -0.55;

varying float world_y;

void vertex() {
	world_y = (MODEL_MATRIX * vec4(VERTEX, 1.0)).y;
}

void fragment() {
	float wet = 1.0 - smoothstep(water_line - 0.05, water_line + 0.12, world_y);
	ALBEDO = COLOR.rgb * mix(1.0, 0.62, wet);
	ROUGHNESS = mix(0.92, 0.35, wet);
	SPECULAR = 0.2;
}
