#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;
class SkyCycle;
class TerrainBuilder;

// Three dragonflies circling over the water on fine days. Every four seconds each dips to touch the
// surface and leaves a ripple ring spreading behind it. The node stays where the scene puts it; the
// dragonflies fly at the water's height in its frame.
class DragonflyDips : public Node3D {
	GDCLASS(DragonflyDips, Node3D)

public:
	static constexpr int DRAGONFLY_COUNT = 3;

	Node3D *dragonflies[DRAGONFLY_COUNT] = {};
	// Per dragonfly its wing at +x, then its wing at −x.
	MeshInstance3D *wings[DRAGONFLY_COUNT][2] = {};
	MeshInstance3D *ripples[DRAGONFLY_COUNT] = {};
	// Radians for the circle and the bob; doubled, seconds into the four-second dip cycle.
	float phase[DRAGONFLY_COUNT] = { 0.0f, 2.1f, 4.2f };
	// 0 at the dip, 1 once spread; 1 or more is hidden.
	float ripple_t[DRAGONFLY_COUNT] = { 1.0f, 1.0f, 1.0f };
	// Whether each was dipping in its last frame out, so a dip is counted once, when it begins.
	bool dipping[DRAGONFLY_COUNT] = {};
	NodeRef<SkyCycle> sky;
	NodeRef<TerrainBuilder> terrain;
	float time = 0.0f;
	int visible_count = 0;
	int dips = 0;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	// One frame of ripple p_index spreading; false once it has spread and is hidden.
	bool spread_ripple(int p_index, float p_delta);

public:
	int get_visible_count() const;
	int get_dips() const;
};

} // namespace godot
