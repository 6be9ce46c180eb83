shader_type spatial;

// Shared look of every code-built prop and creature. The game drives it only through these three.
uniform vec4 albedo : source_color = vec4(1.0);
uniform float rim : hint_range(0.0, 1.0) = 0.25;
uniform float roughness_value : hint_range(0.0, 1.0) = 0.8;

void fragment() {
	ALBEDO = albedo.rgb * COLOR.rgb;
	ROUGHNESS = roughness_value;
	SPECULAR = 0.2;
}

void light() {
	float ndl = dot(NORMAL, LIGHT);
	// Three flat tones with narrow soft edges; the dark side keeps some light so shapes stay readable.
	float tone = 0.3 + 0.45 * smoothstep(-0.02, 0.04, ndl) + 0.25 * smoothstep(0.5, 0.56, ndl);
	vec3 incoming = LIGHT_COLOR * ATTENUATION / PI;
	DIFFUSE_LIGHT += incoming * tone;

	// Rim only on the lit side, so silhouettes glow against the sky and not out of the shadows.
	float edge = 1.0 - clamp(dot(NORMAL, VIEW), 0.0, 1.0);
	float rim_band = smoothstep(0.6, 0.66, edge) * smoothstep(0.0, 0.2, ndl);
	DIFFUSE_LIGHT += incoming * rim_band * rim;

	// A small hard highlight, tighter on smooth surfaces.
	vec3 half_dir = normalize(LIGHT + VIEW);
	float gloss = mix(96.0, 8.0, roughness_value);
	float spec = step(0.5, pow(max(dot(NORMAL, half_dir), 0.0), gloss)) * (1.0 - roughness_value);
	SPECULAR_LIGHT += incoming * spec * 0.5;
}
