#pragma once

// The tent's and the crickets' tests: a wildlife tree, and the tent lantern's glass and light read back.

#include "props/camp_tent.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/omni_light3d.hpp>

class CampNightTest : public WildlifeTest {
protected:
	static float glass(const godot::CampTent *p_tent) { return float(p_tent->lantern_material->get("emission_energy_multiplier")); }
	static float energy(const godot::CampTent *p_tent) { return p_tent->tent_light->get_param(godot::Light3D::PARAM_ENERGY); }
};
