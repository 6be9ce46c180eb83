/*
 * Registers the noise and gradient classes with ClassDB, once per process however often it is
 * called.
 */
#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/noise.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

void register_noise_classes() {
	using namespace godot;
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;

	// Base before derived, since FastNoiseLite extends Noise; abstract, so Noise itself cannot be
	// created by name.
	ClassDB::register_abstract_class<Noise>();
	ClassDB::register_class<FastNoiseLite>();
	ClassDB::register_class<Gradient>();
	ClassDB::register_class<GradientTexture1D>();
}

} // namespace standin
