#pragma once

// What the tests of the feedable animals share: their clips as samples and a listener for "animal_fed".

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>

#include "test_support.h"

#include <cstdint>
#include <string>
#include <vector>

// The 16-bit samples of a clip, low byte first.
inline std::vector<int16_t> samples_of(const godot::Ref<godot::AudioStreamWAV> &p_clip) {
	const godot::PackedByteArray data = p_clip->get_data();
	std::vector<int16_t> samples(static_cast<size_t>(data.size() / 2));
	for (size_t i = 0; i < samples.size(); i++) {
		samples[i] = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i]) | (static_cast<uint16_t>(data[2 * i + 1]) << 8));
	}
	return samples;
}

// Counts the feedings it hears; connect "animal_fed" to its "on_fed".
class FeedCounter : public godot::Object {
	GDCLASS(FeedCounter, godot::Object)

protected:
	static void _bind_methods() {
		godot::ClassDB::bind_method(godot::D_METHOD("on_fed"), &FeedCounter::on_fed);
	}

public:
	int fed = 0;
	void on_fed() { fed++; }

	// Registers the class once for the whole test program.
	static FeedCounter *make() {
		static bool registered = false;
		if (!registered) {
			registered = true;
			godot::ClassDB::register_class<FeedCounter>();
		}
		return memnew(FeedCounter);
	}
};
