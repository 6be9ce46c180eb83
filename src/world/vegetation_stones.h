#pragma once

#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

class Node3D;

// Rocks, boulders and reefs: resources and working lists.
struct StoneScatterState {
	// Where a shore reef's spray bursts, and how wide.
	struct SprayRecord {
		Vector3 position;
		float extent = 0.0f;
	};
	// One bounding sphere per reef rock, in placement order.
	struct ReefSphere {
		Vector3 centre;
		float radius = 0.0f;
	};

	std::vector<SprayRecord> sprays;
	std::vector<ReefSphere> reef_spheres;
	// "ShoreSpray", the parent of every spray emitter.
	Node3D *spray_root = nullptr;
};

} // namespace godot
