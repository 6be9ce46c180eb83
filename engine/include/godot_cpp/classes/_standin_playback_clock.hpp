#pragma once

namespace godot {

// Playback state shared by the 2D-less and the positional players: a clock, no mixing.
struct _StandinPlaybackClock {
	bool playing = false;
	bool stream_paused = false;
	bool paused_by_tree = false;
	double position = 0.0;
};

} // namespace godot
