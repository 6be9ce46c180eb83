#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle;

// Four bundles drying on a short rail: herbs, lavender, garlic and chillies. They sway out of step and
// each wears a little cap of snow while heavy snow lies.
class HerbBundles : public Node3D {
	GDCLASS(HerbBundles, Node3D)

public:
	static constexpr int BUNDLE_COUNT = 4;
	// Caps show only above this snow amount, never at it.
	static constexpr float SNOW_CAP_THRESHOLD = 0.35f;

	Node3D *bundles[BUNDLE_COUNT] = {};
	Node3D *snow_caps[BUNDLE_COUNT] = {};
	NodeRef<SkyCycle> sky;
	float time = 0.0f;

	int get_bundle_count() const { return BUNDLE_COUNT; }
	bool is_snowy() const;

	// One frame: the sway, and the caps following the snow.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
