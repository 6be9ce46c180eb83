/*
 * Turns computed float samples into 16-bit PCM and wraps them as engine streams, loads sound files
 * that may be absent, and builds the 3D players that sound them. Samples travel one way: a float
 * passes through a converter into ClipSamples or straight into bytes, and both end in the byte
 * overload of make_clip_stream, where format, rate and looping are set. File loading gives null
 * instead of failing, so a caller can try the next path or use a synthesised clip. Nothing here
 * keeps state between calls, though loaded files are shared through the resource cache.
 */
#include "kit/clips.h"

#include "kit/editor.h"

#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace godot {

namespace {

// Truncates toward zero into the 16-bit range; NaN becomes silence rather than an undefined conversion.
int16_t truncate_to_sample(float p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	return static_cast<int16_t>(std::clamp(p_value, -32768.0f, 32767.0f));
}

} // namespace

// The clamp comes after the gain, so a loud input flattens at 32000: 1.2 at gain 32000 is 38400
// and is stored as 32000. A NaN passes through std::clamp and becomes 0 in truncate_to_sample.
int16_t sample_scaled_clamp(float p_x, float p_gain) {
	return truncate_to_sample(std::clamp(p_x * p_gain, -32000.0f, 32000.0f));
}

// Here the clamp comes before the gain, so the gain is itself the loudest value: 1.7 at gain 12000
// gives 12000.
int16_t sample_unit_clamp(float p_x, float p_gain) {
	if (std::isnan(p_x)) {
		return 0;
	}
	return truncate_to_sample(std::clamp(p_x, -1.0f, 1.0f) * p_gain);
}

// Rounds where the other two converters truncate: 0.5 is 16383.5 and becomes 16384, and -1 becomes
// -32767.
int16_t sample_full_scale(float p_x) {
	// std::round rounds halves away from zero.
	return truncate_to_sample(std::round(p_x * 32767.0f));
}

PackedByteArray make_clip_data(int64_t p_frames) {
	PackedByteArray data;
	if (p_frames > 0) {
		data.resize(p_frames * CLIP_BYTES_PER_FRAME);
		// resize alone does not promise zeroed bytes, and frames that are never written must be
		// silent.
		data.fill(0);
	}
	return data;
}

void write_clip_sample(PackedByteArray &r_data, int64_t p_frame, int16_t p_sample) {
	if (p_frame < 0 || p_frame >= clip_frame_count(r_data)) {
		return;
	}
	// The unsigned copy keeps the bit pattern and makes the shift well defined: -2 is 0xFFFE,
	// stored as FE then FF.
	const uint16_t bits = static_cast<uint16_t>(p_sample);
	uint8_t *bytes = r_data.ptrw();
	bytes[p_frame * CLIP_BYTES_PER_FRAME] = static_cast<uint8_t>(bits & 0xFFu);
	bytes[p_frame * CLIP_BYTES_PER_FRAME + 1] = static_cast<uint8_t>(bits >> 8);
}

int64_t clip_frame_count(const PackedByteArray &p_data) {
	// Integer division ignores an odd last byte: 5 bytes are 2 frames.
	return p_data.size() / CLIP_BYTES_PER_FRAME;
}

ClipSamples normalized_samples(const std::vector<float> &p_mix, float p_level, int p_fade_frames) {
	// The floor keeps the division finite for a silent or empty mix; a silent mix stays silent
	// whatever the gain.
	float peak = 0.0001f;
	for (float value : p_mix) {
		peak = std::fmax(peak, std::fabs(value));
	}
	// With level 0.8 and peak 0.5 the gain is 1.6, so the loudest sample becomes 0.8 and is stored
	// as 25600.
	const float gain = p_level / peak;
	const int64_t frames = static_cast<int64_t>(p_mix.size());
	ClipSamples samples(p_mix.size());
	for (int64_t j = 0; j < frames; j++) {
		float value = p_mix[j] * gain;
		// With 100 frames and a fade of 10, frame 90 keeps full level, 91 gets 9/10 and 99 gets
		// 1/10, so the last sample is quiet but not zero. A fade of 0 never enters the branch and
		// so never divides by zero. A fade longer than the clip starts below full level: 200 over
		// 100 frames begins at 1/2.
		if (j > frames - p_fade_frames) {
			value *= static_cast<float>(frames - j) / static_cast<float>(p_fade_frames);
		}
		samples[size_t(j)] = sample_scaled_clamp(value, 32000.0f);
	}
	return samples;
}

Ref<AudioStreamWAV> make_normalized_clip(const std::vector<float> &p_mix, float p_level, int p_fade_frames, bool p_looping) {
	return make_clip_stream(normalized_samples(p_mix, p_level, p_fade_frames), p_looping);
}

Ref<AudioStreamWAV> make_clip_stream(const PackedByteArray &p_data, bool p_looping) {
	Ref<AudioStreamWAV> stream;
	stream.instantiate();
	stream->set_format(AudioStreamWAV::FORMAT_16_BITS);
	stream->set_mix_rate(CLIP_MIX_RATE);
	stream->set_stereo(false);
	stream->set_data(p_data);
	if (p_looping) {
		stream->set_loop_mode(AudioStreamWAV::LOOP_FORWARD);
		stream->set_loop_begin(0);
		// Loop points count frames, not bytes: 44100 bytes end the loop at 22050, one second in.
		stream->set_loop_end(static_cast<int32_t>(clip_frame_count(p_data)));
	}
	return stream;
}

ClipSamples make_clip_samples(int64_t p_frames) {
	// A negative count must become 0 before the cast, or size_t would turn it into a huge size.
	return ClipSamples(size_t(std::max<int64_t>(p_frames, 0)), 0);
}

void set_clip_sample(ClipSamples &r_samples, int64_t p_frame, int16_t p_sample) {
	if (p_frame >= 0 && p_frame < int64_t(r_samples.size())) {
		r_samples[size_t(p_frame)] = p_sample;
	}
}

Ref<AudioStreamWAV> make_clip_stream(const ClipSamples &p_samples, bool p_looping) {
	PackedByteArray data;
	// An empty clip skips the copy and still gives a valid stream, with no data.
	if (!p_samples.empty()) {
		data.resize(int64_t(p_samples.size()) * CLIP_BYTES_PER_FRAME);
		uint8_t *bytes = data.ptrw();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
		// Two's complement, low byte first, is how the machine keeps the samples already.
		std::memcpy(bytes, p_samples.data(), p_samples.size() * CLIP_BYTES_PER_FRAME);
#else
		for (size_t i = 0; i < p_samples.size(); i++) {
			const uint16_t bits = static_cast<uint16_t>(p_samples[i]);
			bytes[i * CLIP_BYTES_PER_FRAME] = static_cast<uint8_t>(bits & 0xFFu);
			bytes[i * CLIP_BYTES_PER_FRAME + 1] = static_cast<uint8_t>(bits >> 8);
		}
#endif
	}
	return make_clip_stream(data, p_looping);
}

Ref<AudioStreamWAV> take_clip_stream(ClipJob &r_job, const ClipRecipe &p_recipe, bool p_looping) {
	return make_clip_stream(r_job.take(p_recipe), p_looping);
}

// True says that the file is there, not that it is audio: load_optional_sound can still give null
// for it.
bool optional_sound_exists(const String &p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	return loader != nullptr && loader->exists(p_path, "");
}

String audio_asset_path(const String &p_file_name) {
	return String("res://assets/audio/") + p_file_name;
}

Ref<AudioStream> load_optional_sound(const String &p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (loader == nullptr) {
		return Ref<AudioStream>();
	}
	// Asking first keeps a missing file quiet: load would print the loader's error line.
	if (!loader->exists(p_path, "")) {
		return Ref<AudioStream>();
	}
	Ref<Resource> resource = loader->load(p_path, "", ResourceLoader::CACHE_MODE_REUSE);
	// A failed load or a resource of another type makes the cast null, and so the result. The
	// returned Ref takes its own reference before the local one is released.
	return Ref<AudioStream>(Object::cast_to<AudioStream>(resource.ptr()));
}

Ref<AudioStream> load_first_optional_sound(const std::vector<String> &p_paths) {
	for (const String &path : p_paths) {
		Ref<AudioStream> stream = load_optional_sound(path);
		// A file that exists but does not load as audio is passed over like a missing one.
		if (stream.is_valid()) {
			return stream;
		}
	}
	return Ref<AudioStream>();
}

// A stream from load_optional_sound is the cached resource itself, so looping set here reaches
// everything that holds it. A null stream matches neither cast and nothing happens.
void enable_stream_looping(const Ref<AudioStream> &p_stream) {
	if (AudioStreamMP3 *mp3 = Object::cast_to<AudioStreamMP3>(p_stream.ptr())) {
		mp3->set_loop(true);
	} else if (AudioStreamWAV *wav = Object::cast_to<AudioStreamWAV>(p_stream.ptr())) {
		wav->set_loop_mode(AudioStreamWAV::LOOP_FORWARD);
	}
}

// The player is configured before it joins the tree and is not started; the parent owns it from
// add_child on.
AudioStreamPlayer3D *add_voice(Node *p_parent, const char *p_name, const Ref<AudioStream> &p_stream, float p_volume_db, float p_max_distance) {
	AudioStreamPlayer3D *voice = memnew(AudioStreamPlayer3D);
	voice->set_name(p_name);
	voice->set_stream(p_stream);
	voice->set_volume_db(p_volume_db);
	voice->set_max_distance(p_max_distance);
	p_parent->add_child(voice);
	return voice;
}

// No stream is assigned, so the caller must set one before playing.
AudioStreamPlayer3D *add_sfx_player(Node *p_parent, const char *p_name, float p_unit_size, float p_max_distance) {
	AudioStreamPlayer3D *player = memnew(AudioStreamPlayer3D);
	player->set_name(p_name);
	player->set_unit_size(p_unit_size);
	player->set_max_distance(p_max_distance);
	player->set_bus("SFX");
	p_parent->add_child(player);
	return player;
}

Ref<AudioStream> load_open_creak(const char *p_own_file) {
	// Without a loader the search would give null as well; returning now spares building the
	// paths.
	if (!ResourceLoader::get_singleton()) {
		return Ref<AudioStream>();
	}
	return load_first_optional_sound({ audio_asset_path(p_own_file), audio_asset_path("wood_creak_open.wav") });
}

Ref<AudioStream> load_close_creak() {
	if (!ResourceLoader::get_singleton()) {
		return Ref<AudioStream>();
	}
	return load_optional_sound(audio_asset_path("wood_creak_close.wav"));
}

} // namespace godot
