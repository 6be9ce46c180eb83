#pragma once

// The homestead's weather scenery (the rain chain, the rain gear, the reading corner, the weather station
// and the umbrella stand), each against an idle sky whose amounts the test sets.

#include "wildlife_test_support.h"

class HomesteadSceneryTest : public WildlifeTest {
protected:
	// p_frames frames of p_delta seconds each.
	void run(int p_frames, float p_delta = 1.0f / 60.0f) { step(p_frames, p_delta); }
};
