/*
 * Supplies the default answers of an audio stream, zero or false, which stand until a subclass
 * such as AudioStreamWAV overrides them, and binds the public query methods so that scripts can
 * call them.
 */
#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

double AudioStream::_get_length() const {
	return 0.0;
}

bool AudioStream::_is_monophonic() const {
	return false;
}

double AudioStream::_get_bpm() const {
	return 0.0;
}

int32_t AudioStream::_get_beat_count() const {
	return 0;
}

void AudioStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_length"), &AudioStream::get_length);
	ClassDB::bind_method(D_METHOD("is_monophonic"), &AudioStream::is_monophonic);
	ClassDB::bind_method(D_METHOD("is_meta_stream"), &AudioStream::is_meta_stream);
	ClassDB::bind_method(D_METHOD("can_be_sampled"), &AudioStream::can_be_sampled);
}

} // namespace godot
