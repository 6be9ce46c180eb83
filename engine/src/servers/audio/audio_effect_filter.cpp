/*
 * Registers the filter's accessors, properties and slope constants with ClassDB, so that scripts
 * and saved resources can reach them by name.
 */
#include <godot_cpp/classes/audio_effect_filter.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void AudioEffectFilter::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_cutoff", "freq"), &AudioEffectFilter::set_cutoff);
	ClassDB::bind_method(D_METHOD("get_cutoff"), &AudioEffectFilter::get_cutoff);
	ClassDB::bind_method(D_METHOD("set_resonance", "amount"), &AudioEffectFilter::set_resonance);
	ClassDB::bind_method(D_METHOD("get_resonance"), &AudioEffectFilter::get_resonance);
	ClassDB::bind_method(D_METHOD("set_gain", "amount"), &AudioEffectFilter::set_gain);
	ClassDB::bind_method(D_METHOD("get_gain"), &AudioEffectFilter::get_gain);
	ClassDB::bind_method(D_METHOD("set_db", "amount"), &AudioEffectFilter::set_db);
	ClassDB::bind_method(D_METHOD("get_db"), &AudioEffectFilter::get_db);
	// A property names its setter and getter as strings, so both have to be bound before it is
	// added.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "cutoff_hz"), "set_cutoff", "get_cutoff");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "resonance"), "set_resonance", "get_resonance");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "gain"), "set_gain", "get_gain");
	// Declared INT, unlike the three FLOAT properties above, because enum values such as
	// FILTER_6DB travel through Variant as integers.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "db"), "set_db", "get_db");
	BIND_ENUM_CONSTANT(FILTER_6DB);
	BIND_ENUM_CONSTANT(FILTER_12DB);
	BIND_ENUM_CONSTANT(FILTER_18DB);
	BIND_ENUM_CONSTANT(FILTER_24DB);
}

} // namespace godot
