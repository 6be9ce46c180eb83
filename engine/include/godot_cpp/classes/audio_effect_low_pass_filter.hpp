/*
 * A low-pass filter effect whose settings all come from AudioEffectFilter unchanged.
 */
#pragma once

#include <godot_cpp/classes/audio_effect_filter.hpp>

namespace godot {

class AudioEffectLowPassFilter : public AudioEffectFilter {
	GDCLASS(AudioEffectLowPassFilter, AudioEffectFilter)

protected:
	static void _bind_methods() {}
};

} // namespace godot
