#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// Three glass jars on posts. At night each holds a breathing warm light and two pulsing golden motes and
// rocks a little; by day they are plain glass.
class JarLights : public Node3D {
	GDCLASS(JarLights, Node3D)

public:
	static constexpr int JAR_COUNT = 3;
	static constexpr int MOTES_PER_JAR = 2;
	// Night is before the first and after the second time of day, both bounds themselves day.
	static constexpr float DAWN = 0.26f;
	static constexpr float DUSK = 0.74f;

	Node3D *jars[JAR_COUNT] = {};
	MeshInstance3D *motes[JAR_COUNT][MOTES_PER_JAR] = {};
	OmniLight3D *lights[JAR_COUNT] = {};
	NodeRef<SkyCycle> sky;
	float anim_time = 0.0f;
	bool lit = false;

	int get_count() const { return JAR_COUNT; }
	bool get_lit() const { return lit; }

	// One frame: day or night, the rocking, the breathing light and the motes.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
