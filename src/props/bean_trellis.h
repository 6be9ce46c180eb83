#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

class SkyCycle;

// A row of three bean teepees in the garden that sway together, with two bees circling them on calm days.
// Each teepee draws its poles, vines, leaves, beans and flowers as five multimeshes of shared meshes.
class BeanTrellis : public Node3D {
	GDCLASS(BeanTrellis, Node3D)

public:
	static constexpr int TEEPEE_COUNT = 3;
	static constexpr int BEE_COUNT = 2;
	static constexpr int POLES = 3;
	static constexpr int VINES_PER_POLE = 3;
	static constexpr int LEAVES_PER_POLE = 6;
	static constexpr int BEANS_PER_POLE = 3;
	static constexpr int FLOWERS_PER_POLE = 2;

	Node3D *teepees[TEEPEE_COUNT] = {};
	Node3D *bees[BEE_COUNT] = {};
	NodeRef<SkyCycle> sky;
	float elapsed = 0.0f;

private:
	void _build();
	void _build_bees(const Ref<Shader> &p_toon);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_teepee_count() const;
	bool get_bees_visible() const;

	// One frame of the trellis.
	void advance(float p_dt);
	// Bees fly only on a dry, snowless day.
	static bool bees_fly(const SkyCycle *p_sky);
};

} // namespace godot
