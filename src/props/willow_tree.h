#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/transform3d.hpp>

namespace godot {

// A weeping willow by the water: a leaning trunk on three roots, three branches and a crown of forty
// hanging strands hung with leaf clusters that sways slowly about the tree's foot. The layout follows
// fixed formulas of the strand index, so every willow has the same shape.
class WillowTree : public Node3D {
	GDCLASS(WillowTree, Node3D)

public:
	static constexpr int STRAND_COUNT = 40;
	static constexpr int CLUMP_COUNT = 12;
	// Two segments and three leaf clusters a strand; the crown clumps follow the strand leaves.
	static constexpr int SEGMENT_INSTANCES = 2 * STRAND_COUNT;
	static constexpr int LEAF_INSTANCES = 3 * STRAND_COUNT + CLUMP_COUNT;

	Node3D *crown = nullptr;
	float elapsed = 0.0f;

	// Where the strand instances (2·m, 2·m + 1) and the leaf instances of the layout stand in the crown.
	static Transform3D strand_segment(int p_index);
	static Transform3D leaf_cluster(int p_index);

	int get_strand_count() const { return STRAND_COUNT; }

private:
	void build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
