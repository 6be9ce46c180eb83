// Lily pads and lotus flowers: the vertex colour times the instance colour, bobbing gently on the
// lake. Each instance bobs at its own phase, taken from where it floats.
shader_type spatial;
render_mode cull_disabled;

// Extra bob height for flowers, which ride higher on the ripples than the flat pads.
uniform float bob_extra = 0.0;
uniform vec3 emission = vec3(0.0);

void vertex() {
	vec3 origin = MODEL_MATRIX[3].xyz;
	float phase = origin.x * 0.73 + origin.z * 0.51;
	float bob = sin(TIME * 1.3 + phase) * (0.012 + bob_extra * 0.3);
	VERTEX.y += bob;
}

void fragment() {
	ALBEDO = COLOR.rgb;
	EMISSION = emission;
	ROUGHNESS = 0.6;
	SPECULAR = 0.3;
}
