#pragma once

#include <godot_cpp/classes/wrapped.hpp>
#include <godot_cpp/core/object.hpp>

#include <atomic>

namespace godot {

class RefCounted : public Object {
	GDCLASS(RefCounted, Object)

	std::atomic<int> _refcount{ 0 };

protected:
	static void _bind_methods();

public:
	RefCounted();
	~RefCounted() override;

	bool init_ref() { return reference(); }
	bool reference() {
		_refcount.fetch_add(1);
		return true;
	}
	// True when this was the last reference: the caller frees the object.
	bool unreference() { return _refcount.fetch_sub(1) == 1; }
	int32_t get_reference_count() const { return _refcount.load(); }
};

} // namespace godot
