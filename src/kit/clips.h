#pragma once

// How the game makes its sounds: clips synthesised sample by sample into 16-bit mono streams, sound files
// loaded when they exist, and the positional voices that play them.

#include "kit/background_job.h"
#include "kit/editor.h"
#include "kit/parallel_for.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace godot {

class AudioStreamPlayer3D;

// Every synthesised clip is 16-bit signed mono PCM at this rate, low byte first.
constexpr int CLIP_MIX_RATE = 22050;
constexpr int CLIP_BYTES_PER_FRAME = 2;

// The three ways a computed sample x becomes a 16-bit value. Truncation is toward zero; NaN gives 0.
// truncate(clamp(x·gain, -32000, 32000))
int16_t sample_scaled_clamp(float p_x, float p_gain);
// truncate(clamp(x, -1, 1)·gain)
int16_t sample_unit_clamp(float p_x, float p_gain);
// clamp(round(x·32767), -32768, 32767), halves rounded away from zero
int16_t sample_full_scale(float p_x);

// 2·frames zero bytes, ready for write_clip_sample.
PackedByteArray make_clip_data(int64_t p_frames);
// Writes the sample of frame p_frame as two's complement, low byte first; a frame outside the data is ignored.
void write_clip_sample(PackedByteArray &r_data, int64_t p_frame, int16_t p_sample);
int64_t clip_frame_count(const PackedByteArray &p_data);

// The stream for a clip: 16-bit, CLIP_MIX_RATE, mono. A looping clip repeats whole (loop forward from
// frame 0 to its frame count); a one-shot clip keeps the engine's default of no loop.
Ref<AudioStreamWAV> make_clip_stream(const PackedByteArray &p_data, bool p_looping);

// A clip's samples as plain values, so that they can be computed on any thread; only the stream made of
// them is the engine's, made on the main thread.
using ClipSamples = std::vector<int16_t>;
using ClipRecipe = std::function<ClipSamples()>;

// p_frames zero samples, and a sample set as write_clip_sample sets it (a frame outside is ignored).
ClipSamples make_clip_samples(int64_t p_frames);
void set_clip_sample(ClipSamples &r_samples, int64_t p_frame, int16_t p_sample);

// The stream for computed samples, as make_clip_stream makes it from their bytes.
Ref<AudioStreamWAV> make_clip_stream(const ClipSamples &p_samples, bool p_looping);

// A clip a node synthesises for its READY, started when the node enters the tree so that the clips of a
// whole scene are computed side by side while the rest of it is set up.
using ClipJob = BackgroundJob<ClipSamples>;

// The stream of a clip job's samples, waiting for them if need be; made from p_recipe here when the job
// was never started.
Ref<AudioStreamWAV> take_clip_stream(ClipJob &r_job, const ClipRecipe &p_recipe, bool p_looping);

// Whether a sound file is there for load_optional_sound to try, so that the clip that stands in for it
// need not be started.
bool optional_sound_exists(const String &p_path);

// Sample i of p_frames is p_sample(i).
template <class F>
ClipSamples synth_samples(int64_t p_frames, F p_sample) {
	ClipSamples samples(size_t(std::max<int64_t>(p_frames, 0)));
	for (int64_t i = 0; i < p_frames; i++) {
		samples[size_t(i)] = p_sample(i);
	}
	return samples;
}

// Adds each event of p_events to the mix: p_value(event, k) at the event's start + k for k below its
// length, samples past the mix's end dropped. The mix is shared out in ranges over the cores, and every
// sample still sums its events in their order, as one loop over the events would. An event has an
// int64_t start and an int length.
template <class Event, class F>
void add_to_mix(std::vector<float> &r_mix, const std::vector<Event> &p_events, const F &p_value) {
	const int64_t frames = int64_t(r_mix.size());
	constexpr int64_t RANGE = 8192;
	parallel_for(int((frames + RANGE - 1) / RANGE), [&](int p_range) {
		const int64_t first = p_range * RANGE;
		const int64_t end = std::min(frames, first + RANGE);
		for (const Event &event : p_events) {
			const int64_t from = std::max(first, event.start);
			const int64_t to = std::min(end, event.start + int64_t(event.length));
			for (int64_t at = from; at < to; at++) {
				r_mix[size_t(at)] += p_value(event, int(at - event.start));
			}
		}
	});
}

// A rendered mix as samples: every value times p_level / peak (the peak being the loudest magnitude, at
// least 0.0001), the last p_fade_frames faded linearly toward the end, then stored as
// sample_scaled_clamp(·, 32000).
ClipSamples normalized_samples(const std::vector<float> &p_mix, float p_level, int p_fade_frames);
// The same as a clip, looping as make_clip_stream.
Ref<AudioStreamWAV> make_normalized_clip(const std::vector<float> &p_mix, float p_level, int p_fade_frames, bool p_looping);

// "res://assets/audio/" + p_file_name. Non-ASCII names must arrive as String::utf8.
String audio_asset_path(const String &p_file_name);

// The sound file at p_path when it exists and loads as an audio stream (through the resource cache);
// otherwise null, quietly, so the caller can fall back to its synthesised clip.
Ref<AudioStream> load_optional_sound(const String &p_path);
// The first of p_paths that gives an audio stream, in the given order; null when none does.
Ref<AudioStream> load_first_optional_sound(const std::vector<String> &p_paths);

// Makes a loaded sound file repeat: an MP3 gets its loop flag, a WAV loop mode forward; any other stream
// is left as it is.
void enable_stream_looping(const Ref<AudioStream> &p_stream);

// A one-shot clip of p_frames samples, sample i being p_sample(i) as a 16-bit value.
template <class F>
Ref<AudioStreamWAV> make_synth_clip(int64_t p_frames, F p_sample) {
	PackedByteArray data = make_clip_data(p_frames);
	for (int64_t i = 0; i < p_frames; i++) {
		write_clip_sample(data, i, p_sample(i));
	}
	return make_clip_stream(data, false);
}

// A new positional player p_name under p_parent with p_stream, p_volume_db and p_max_distance; every
// other setting keeps the engine's default.
AudioStreamPlayer3D *add_voice(Node *p_parent, const char *p_name, const Ref<AudioStream> &p_stream, float p_volume_db, float p_max_distance);
// A 3D player on the bus "SFX", added under p_parent.
AudioStreamPlayer3D *add_sfx_player(Node *p_parent, const char *p_name, float p_unit_size, float p_max_distance);

// The opening creak of a hinged part: p_own_file, else the shared wood creak; null when neither exists.
Ref<AudioStream> load_open_creak(const char *p_own_file);
// The shared closing creak; null when it does not exist.
Ref<AudioStream> load_close_creak();

// Sample i's time in seconds at the clip rate, in single precision.
inline float clip_time(int64_t p_index) {
	return static_cast<float>(p_index) / static_cast<float>(CLIP_MIX_RATE);
}

} // namespace godot
