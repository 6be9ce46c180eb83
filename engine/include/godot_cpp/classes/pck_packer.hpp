/*
 * Gathers the files of a pack as pairs of path and bytes. Callers start with pck_start(), call
 * add_file() for each entry and finish with flush().
 */
#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

#include <vector>

namespace godot {

// Writes a resource pack of the engine's format, as the editor's export does.
class PCKPacker : public RefCounted {
	GDCLASS(PCKPacker, RefCounted)

	struct File {
		String path;
		PackedByteArray data;
	};
	String _pck_path;
	// Equal to the default of p_alignment in pck_start(); keep the two the same.
	int32_t _alignment = 32;
	bool _started = false;
	std::vector<File> _files;

protected:
	static void _bind_methods();

public:
	Error pck_start(const String &p_pck_path, int32_t p_alignment = 32, const String &p_key = "0000000000000000000000000000000000000000000000000000000000000000", bool p_encrypt_directory = false);
	Error add_file(const String &p_pck_path, const String &p_source_path, bool p_encrypt = false);
	Error flush(bool p_verbose = false);
};

} // namespace godot
