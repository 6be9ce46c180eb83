/*
 * Wraps a 64-bit id where zero means invalid; equality and order use the number alone, and
 * from_uint64 accepts a raw id without checking it.
 */
#pragma once

#include <cstdint>

namespace godot {

class RID {
	uint64_t _id = 0;

public:
	RID() = default;
	bool is_valid() const { return _id != 0; }
	uint64_t get_id() const { return _id; }
	bool operator==(const RID &p_other) const { return _id == p_other._id; }
	bool operator!=(const RID &p_other) const { return _id != p_other._id; }
	bool operator<(const RID &p_other) const { return _id < p_other._id; }

	STANDIN_INTERNAL()
	static RID from_uint64(uint64_t p_id) {
		RID r;
		r._id = p_id;
		return r;
	}
};

} // namespace godot
