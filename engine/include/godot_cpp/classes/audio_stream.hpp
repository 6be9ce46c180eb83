#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class AudioStream : public Resource {
	GDCLASS(AudioStream, Resource)

protected:
	static void _bind_methods();

public:
	// What a concrete stream provides; the base is a stream without length.
	virtual double _get_length() const;
	virtual bool _is_monophonic() const;
	virtual double _get_bpm() const;
	virtual int32_t _get_beat_count() const;

	double get_length() const { return _get_length(); }
	bool is_monophonic() const { return _is_monophonic(); }
	bool is_meta_stream() const { return false; }
	bool can_be_sampled() const { return false; }
};

} // namespace godot
