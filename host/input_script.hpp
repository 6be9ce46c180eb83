#pragma once

// Scripted input for the host: a text file of timed lines, each applied before the frame it names.
//
//   # walk forward for two seconds, jump after one
//   0 press key W
//   1.0s press action jump
//   1.1s release action jump
//   2.0s release key W
//   30 mouse_motion 12 -4
//   40 press mouse LEFT
//   50 press joy 0 A
//   60 axis 0 LEFT_Y 0.8

#include <string>
#include <vector>

namespace host {

class InputScript {
public:
	enum Kind {
		KEY,
		ACTION,
		MOUSE_BUTTON,
		JOY_BUTTON,
		MOUSE_MOTION,
		AXIS,
	};
	struct Entry {
		int frame = 0;
		int line = 0;
		Kind kind = KEY;
		bool pressed = false;
		long long code = 0;
		int device = 0;
		float x = 0.0f;
		float y = 0.0f;
		std::string action;
	};

	// False with r_error "PATH:LINE: message" for the first bad line, or "PATH: reason" when the file
	// cannot be read.
	bool load(const std::string &p_path, std::string &r_error);
	// False with r_error "PATH:LINE: unknown action NAME" for the first action the input map lacks.
	bool check_actions(const std::string &p_path, std::string &r_error) const;
	bool parse(const std::string &p_text, std::string &r_error);
	// Queues the entries of p_frame with the engine, to be delivered at the start of that frame.
	// The script itself stays as read; only the play position moves.
	void apply(int p_frame) const;
	const std::vector<Entry> &entries() const { return _entries; }

private:
	std::vector<Entry> _entries;
	mutable std::vector<int> _joypads;
	mutable size_t _next = 0;
};

} // namespace host
