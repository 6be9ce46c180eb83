/*
 * Stores Variants under a section and a key, and converts them to and from text, plain or
 * encrypted. Vectors hold the order and maps give the position of a name in them, so a lookup goes
 * from name to index to entry. Both have to be updated together on every insertion and removal.
 */
#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <map>
#include <utility>
#include <vector>

namespace godot {

class ConfigFile : public RefCounted {
	GDCLASS(ConfigFile, RefCounted)

	// Sections and their keys keep the order they were first set in, which is the order they are written.
	struct Section {
		String name;
		std::vector<std::pair<String, Variant>> values;
		// Key to position in values. With a, b, c at 0, 1, 2, erasing a moves b and c to 0 and 1,
		// so their entries must be renumbered.
		std::map<String, size_t> index;
	};
	std::vector<Section> _sections;
	std::map<String, size_t> _section_index;

	// The result points into _sections, so adding or erasing a section can leave it dangling.
	Section *_find(const String &p_section);
	const Section *_find(const String &p_section) const;
	void _erase_section_at(size_t p_index);
	void _rebuild_index();
	Error _parse(const String &p_path, const std::string &p_text);

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// To tell a missing key from a stored value equal to p_default, ask has_section_key().
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;
	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;
	PackedStringArray get_sections() const;
	PackedStringArray get_section_keys(const String &p_section) const;
	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);
	Error load(const String &p_path);
	Error parse(const String &p_data);
	Error save(const String &p_path);
	String encode_to_text() const;
	// Godot expects a key of exactly 32 bytes.
	Error load_encrypted(const String &p_path, const PackedByteArray &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_password);
	Error save_encrypted(const String &p_path, const PackedByteArray &p_key);
	// A file saved with a password is meant to be read with load_encrypted_pass; the raw-key pair
	// is separate.
	Error save_encrypted_pass(const String &p_path, const String &p_password);
	void clear();
};

} // namespace godot
