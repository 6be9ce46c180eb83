/*
 * Checks a low-pass filter's default settings and that its cutoff is one value behind both the
 * typed accessors and the named property.
 */
#include <godot_cpp/classes/audio_effect_low_pass_filter.hpp>
#include <gtest/gtest.h>

#include "test_util.h"

using namespace godot;

TEST(AudioEffectsTest, LowPassFilterKeepsItsSettingsByNameAndByCall) {
	standin::initialize_engine();
	Ref<AudioEffectLowPassFilter> filter;
	filter.instantiate();
	EXPECT_FLOAT_EQ(filter->get_cutoff(), 2000.0f);
	EXPECT_FLOAT_EQ(filter->get_resonance(), 0.5f);
	EXPECT_FLOAT_EQ(filter->get_gain(), 1.0f);
	EXPECT_EQ(filter->get_db(), AudioEffectFilter::FILTER_6DB);
	filter->set("cutoff_hz", 650.0f);
	EXPECT_FLOAT_EQ(filter->get_cutoff(), 650.0f);
	EXPECT_FLOAT_EQ(float(filter->get("cutoff_hz")), 650.0f);
	// is_class also matches ancestors, here two levels up.
	EXPECT_TRUE(filter->is_class("AudioEffect"));
}
