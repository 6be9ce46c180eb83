/*
 * Declares a growable list of Variant in which each Array object is a handle to a shared Data
 * block. Copying an Array copies the handle, so a change made to the elements through one copy
 * shows in the others. Variant is only forward-declared here, so code that handles elements by
 * value must include its definition as well.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace godot {

class Variant;
class String;

// Reference semantics: copies share their elements until duplicate().
class Array {
	struct Data;
	std::shared_ptr<Data> _p;

public:
	Array();
	// Declaring the copy operations suppresses the implicit move ones, so std::move on an Array
	// copies the handle and leaves the source attached to its elements.
	Array(const Array &p_from) = default;
	Array &operator=(const Array &p_from) = default;
	~Array();

	template <class... Args>
	static Array make(const Args &...p_args);

	int64_t size() const;
	bool is_empty() const;
	void clear();
	void resize(int64_t p_size);
	void push_back(const Variant &p_value);
	void append(const Variant &p_value) { push_back(p_value); }
	void append_array(const Array &p_array);
	void push_front(const Variant &p_value);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int64_t p_position);
	void insert(int64_t p_position, const Variant &p_value);
	void remove_at(int64_t p_position);
	void erase(const Variant &p_value);
	void fill(const Variant &p_value);
	Variant front() const;
	Variant back() const;
	Variant pick_random() const;
	int64_t find(const Variant &p_what, int64_t p_from = 0) const;
	int64_t rfind(const Variant &p_what, int64_t p_from = -1) const;
	int64_t count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	void reverse();
	void sort();
	void shuffle();
	Array duplicate(bool p_deep = false) const;
	Array slice(int64_t p_begin, int64_t p_end = 0x7FFFFFFF, int64_t p_step = 1, bool p_deep = false) const;
	Variant max() const;
	Variant min() const;

	Variant &operator[](int64_t p_index);
	const Variant &operator[](int64_t p_index) const;
	bool operator==(const Array &p_other) const;
	bool operator!=(const Array &p_other) const { return !(*this == p_other); }

	STANDIN_INTERNAL()
	void _standin_reserve(int64_t p_size);
	// Compares handles, not contents: two arrays built separately from equal elements give false,
	// an array and its plain copy give true.
	bool is_same_instance(const Array &p_other) const { return _p == p_other._p; }
	const Variant *begin() const;
	const Variant *end() const;
};

} // namespace godot
