/*
 * Declares a key-to-value map whose storage sits behind a shared pointer. Copying or assigning a
 * Dictionary copies only that pointer, so both then refer to the same storage.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

#include <cstdint>
#include <memory>

namespace godot {

class Variant;
class Array;

// Insertion-ordered, reference semantics.
class Dictionary {
	// Left incomplete here, so the header gets by with forward declarations of Variant and Array.
	struct Data;
	std::shared_ptr<Data> _p;

public:
	Dictionary();
	Dictionary(const Dictionary &p_from) = default;
	Dictionary &operator=(const Dictionary &p_from) = default;
	~Dictionary();

	int64_t size() const;
	bool is_empty() const;
	void clear();
	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	bool erase(const Variant &p_key);
	Variant get(const Variant &p_key, const Variant &p_default) const;
	Variant find_key(const Variant &p_value) const;
	Array keys() const;
	Array values() const;
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary duplicate(bool p_deep = false) const;

	Variant &operator[](const Variant &p_key);
	const Variant &operator[](const Variant &p_key) const;
	bool operator==(const Dictionary &p_other) const;
	bool operator!=(const Dictionary &p_other) const { return !(*this == p_other); }

	STANDIN_INTERNAL()
	void _standin_reserve(int64_t p_size);
	// Adds a key the caller knows is not there yet, without looking for it.
	void _standin_append_new(const Variant &p_key, const Variant &p_value);
	// Compares the storage pointers, not the contents: two dictionaries with equal entries in
	// separate storage give false.
	bool is_same_instance(const Dictionary &p_other) const { return _p == p_other._p; }
};

} // namespace godot
