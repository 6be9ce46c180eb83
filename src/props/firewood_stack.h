#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;
class SkyCycle;

// A woodpile of split logs between two posts, a chopping block with the axe in it and a crate of
// kindling. In snow a cap of snow lies on the pile.
class FirewoodStack : public Node3D {
	GDCLASS(FirewoodStack, Node3D)

public:
	static constexpr int LOG_COUNT = 24;
	static constexpr int LOGS_PER_LAYER = 8;

	MeshInstance3D *snow_cap = nullptr;
	NodeRef<SkyCycle> sky;
	bool snow_covered = false;

	// Where log p_index lies in the pile: three layers of eight, the middle one shifted half a log along x.
	static Vector3 log_position(int p_index);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();

public:
	int get_log_count() const;
	bool is_axe_embedded() const;
	bool is_snow_covered() const;
};

} // namespace godot
