#pragma once

#include <godot_cpp/classes/audio_effect.hpp>

namespace godot {

// Kept as data: the stand-in mixes no sound, so a filter's settings are its whole observable effect.
class AudioEffectFilter : public AudioEffect {
	GDCLASS(AudioEffectFilter, AudioEffect)

public:
	enum FilterDB {
		FILTER_6DB,
		FILTER_12DB,
		FILTER_18DB,
		FILTER_24DB,
	};

private:
	float _cutoff_hz = 2000.0f;
	float _resonance = 0.5f;
	float _gain = 1.0f;
	FilterDB _db = FILTER_6DB;

protected:
	static void _bind_methods();

public:
	void set_cutoff(double p_freq) { _cutoff_hz = p_freq; }
	double get_cutoff() const { return _cutoff_hz; }
	void set_resonance(double p_amount) { _resonance = p_amount; }
	double get_resonance() const { return _resonance; }
	void set_gain(double p_amount) { _gain = p_amount; }
	double get_gain() const { return _gain; }
	void set_db(FilterDB p_db) { _db = p_db; }
	FilterDB get_db() const { return _db; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::AudioEffectFilter::FilterDB);
