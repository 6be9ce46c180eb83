#pragma once

// The frame loop tells Engine which part of a frame runs, so its counters read as the engine's do: a
// physics tick sees the number of ticks completed before it, a process frame the number of frames before it.

#include <cstdint>

namespace standin {

void set_in_physics_frame(bool p_in_physics);
void set_in_process_frame(bool p_in_process);
// The tree counts a physics tick or a process frame as it begins.
void begin_physics_frame();
void begin_process_frame();
// Process frames begun so far, the running one included.
uint64_t process_frames_begun();

} // namespace standin
