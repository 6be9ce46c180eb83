#pragma once

// The meadow's small life (dew webs, dragonfly dips, the butterfly garden) and the woodpile: a wildlife
// tree, and the size of one dew drop read back.

#include "props/dew_webs.h"
#include "wildlife_test_support.h"

class MeadowLifeTest : public WildlifeTest {
protected:
	static float drop_scale(const godot::DewWebs *p_webs, int p_web, int p_drop) {
		return p_webs->dew_meshes[p_web]->get_instance_transform(p_drop).basis.get_scale().x;
	}
};
