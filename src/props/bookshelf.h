#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/ref.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer;
class CPUParticles3D;

// The cabin's bookshelf: three rows of books laid out from a fixed seed, dust in the light, and on each
// read the next of six quotes with a page turn that steps its pitch. Built once; it never processes.
class Bookshelf : public Interactable {
	GDCLASS(Bookshelf, Interactable)

public:
	static constexpr int BOOK_COUNT = 27;
	static constexpr int QUOTE_COUNT = 6;
	static const char *const QUOTES[QUOTE_COUNT];
	static constexpr uint32_t LAYOUT_SEED = 81231u;
	static constexpr uint32_t PAGE_SEED = 5150u;
	static constexpr int PAGE_FRAMES = 7497;

	CPUParticles3D *dust_motes = nullptr;
	AudioStreamPlayer *page_voice = nullptr;
	Ref<AudioStreamWAV> page_sound;
	ClipJob page_job;
	int read_count = 0;
	// −1 until the first read.
	int last_index = -1;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_book_count() const;
	int get_read_count() const;
	int get_last_index() const;

	// The rustle of a turned page, always the same.
	static ClipSamples synth_page();
	static Ref<AudioStreamWAV> make_page_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
};

} // namespace godot
