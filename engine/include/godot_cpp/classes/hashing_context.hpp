#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

namespace godot {

class HashingContext : public RefCounted {
	GDCLASS(HashingContext, RefCounted)

public:
	enum HashType {
		HASH_MD5 = 0,
		HASH_SHA1 = 1,
		HASH_SHA256 = 2,
	};

private:
	// The digest under way (an OpenSSL context), or null before start and after finish.
	void *_context = nullptr;

	void _free_context();

protected:
	static void _bind_methods();

public:
	~HashingContext() override;

	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	PackedByteArray finish();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::HashingContext::HashType);
