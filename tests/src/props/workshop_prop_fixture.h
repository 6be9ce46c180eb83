#pragma once

// The kite's, the hearth's, the pump's and the mill's tests: a player fixture that adds a prop by name and
// measures a clip's loudest sample.

#include "entities/player_fixture.h"
#include "wildlife_test_support.h"

#include <cmath>

class WorkshopPropTest : public PlayerTest {
protected:
	godot::WildlifeDirectorProbe *director = nullptr;

	int clip_peak(const godot::Ref<godot::AudioStreamWAV> &p_clip) {
		int peak = 0;
		for (int64_t i = 0; i < clip_length(p_clip); i++) {
			peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(p_clip, i))));
		}
		return peak;
	}
};
