// The catches per species and the longest fish of each, in their own file beside the save game.

#include "systems/fishing_system.h"

#include "user_files.h"

#include <godot_cpp/classes/config_file.hpp>

#include <cmath>
#include <cstdint>

namespace godot {

namespace {

const char *const SECTION = "records";

// A count is a whole number from 0 to the largest 32-bit one; anything else reads as none.
int32_t fishing_records_read_count(const Ref<ConfigFile> &p_config, const String &p_key) {
	const Variant value = p_config->get_value(SECTION, p_key, 0);
	if (value.get_type() != Variant::INT) {
		return 0;
	}
	const int64_t count = value;
	return count >= 0 && count <= INT32_MAX ? int32_t(count) : 0;
}

// A best size is a finite, non-negative length; anything else reads as none.
float read_best(const Ref<ConfigFile> &p_config, const String &p_key) {
	const Variant value = p_config->get_value(SECTION, p_key, 0.0);
	if (value.get_type() != Variant::INT && value.get_type() != Variant::FLOAT) {
		return 0.0f;
	}
	const float best = float(double(value));
	return std::isfinite(best) && best >= 0.0f ? best : 0.0f;
}

} // namespace

void FishingSystem::load_records() {
	for (int i = 0; i < SPECIES_COUNT; i++) {
		catch_counts[i] = 0;
		best_sizes[i] = 0.0f;
	}
	Ref<ConfigFile> config;
	config.instantiate();
	const Error loaded = load_config_or_set_aside(config, RECORDS_PATH);
	// A file that is there but cannot be read, or a damaged one that could not be moved aside, stays as
	// it is: it is never written over.
	records_writable = !is_user_file_held(RECORDS_PATH);
	if (loaded != OK) {
		return;
	}
	for (int i = 0; i < SPECIES_COUNT; i++) {
		catch_counts[i] = fishing_records_read_count(config, "count_" + itos(i));
		best_sizes[i] = read_best(config, "best_" + itos(i));
	}
	if (!config->has_section_key(SECTION, "count_0") && config->has_section_key(SECTION, "small")) {
		catch_counts[0] = fishing_records_read_count(config, "small");
		best_sizes[0] = read_best(config, "best_small_cm");
		catch_counts[2] = fishing_records_read_count(config, "big");
		best_sizes[2] = read_best(config, "best_big_cm");
	}
}

bool FishingSystem::save_records() {
	if (!records_writable) {
		return false;
	}
	Ref<ConfigFile> config;
	config.instantiate();
	for (int i = 0; i < SPECIES_COUNT; i++) {
		config->set_value(SECTION, "count_" + itos(i), int64_t(catch_counts[i]));
		config->set_value(SECTION, "best_" + itos(i), double(best_sizes[i]));
	}
	return save_config_atomically(config, RECORDS_PATH) == OK;
}

} // namespace godot
