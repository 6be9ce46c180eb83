#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class AudioStreamPlayer;
class CPUParticles3D;

// The cabin's bookshelf: each read shows the next of its quotes.
class Bookshelf : public Interactable {
	GDCLASS(Bookshelf, Interactable)

public:
	static constexpr int BOOK_COUNT = 27;

	CPUParticles3D *dust_motes = nullptr;
	AudioStreamPlayer *page_voice = nullptr;
	Ref<AudioStreamWAV> page_sound;
	int read_count = 0;
	// −1 until the first read.
	int last_index = -1;

protected:
	static void _bind_methods();

public:
	int get_book_count() const;
	int get_read_count() const;
	int get_last_index() const;
};

} // namespace godot
