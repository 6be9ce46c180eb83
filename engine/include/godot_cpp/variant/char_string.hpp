/*
 * Owns a character buffer in a vector and keeps "empty" as a vector with no elements, not as a
 * lone terminator. Readers get a static zero element in that case, so ptr() can be read as a
 * terminated string even when nothing is stored. Indexed access outside the buffer is absorbed
 * rather than passed to the vector.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace godot {

class String;

// A terminated run of code units. size() counts the terminator (0 when empty), length() does not.
template <class T>
class CharStringT {
	friend class String;

	std::vector<T> _data;

	static const T *_empty() {
		static const T empty[1] = { T(0) };
		return empty;
	}

	CharStringT(const T *p_data, int64_t p_length) {
		if (p_length <= 0) {
			return;
		}
		// The length is explicit, so the source needs no terminator and may hold zeros inside.
		_data.assign(p_data, p_data + p_length);
		_data.push_back(T(0));
	}

public:
	CharStringT() = default;
	CharStringT(const T *p_cstr) {
		*this = p_cstr;
	}

	CharStringT &operator=(const T *p_cstr) {
		_data.clear();
		// Null and "" both leave the vector empty, so size() is 0 for either.
		if (!p_cstr) {
			return *this;
		}
		int64_t len = 0;
		while (p_cstr[len]) {
			len++;
		}
		if (len > 0) {
			_data.assign(p_cstr, p_cstr + len);
			_data.push_back(T(0));
		}
		return *this;
	}

	int64_t size() const { return int64_t(_data.size()); }
	int64_t length() const { return _data.empty() ? 0 : int64_t(_data.size()) - 1; }

	// Resizing to a non-zero size keeps the last element the terminator's slot.
	int64_t resize(int64_t p_size) {
		if (p_size <= 0) {
			_data.clear();
			return OK;
		}
		_data.resize(size_t(p_size), T(0));
		return OK;
	}

	const T *ptr() const { return _data.empty() ? _empty() : _data.data(); }
	// Null when empty, unlike ptr(), so resize before writing.
	T *ptrw() { return _data.empty() ? nullptr : _data.data(); }
	const T *get_data() const { return ptr(); }

	T get(int64_t p_index) const {
		if (p_index < 0 || p_index >= size()) {
			return T(0);
		}
		return _data[size_t(p_index)];
	}
	void set(int64_t p_index, const T &p_value) {
		if (p_index < 0 || p_index >= size()) {
			return;
		}
		_data[size_t(p_index)] = p_value;
	}
	const T &operator[](int64_t p_index) const {
		if (p_index < 0 || p_index >= size()) {
			return _empty()[0];
		}
		return _data[size_t(p_index)];
	}
	T &operator[](int64_t p_index) {
		// Out-of-range writes land in this shared element, which is zeroed again on each such
		// access.
		static T dummy;
		if (p_index < 0 || p_index >= size()) {
			dummy = T(0);
			return dummy;
		}
		return _data[size_t(p_index)];
	}

	CharStringT &operator+=(T p_char) {
		if (_data.empty()) {
			_data.push_back(p_char);
			_data.push_back(T(0));
		} else {
			// The old terminator's slot takes the new character: {'a', 0} += 'b' gives {'a', 'b',
			// 0}.
			_data.back() = p_char;
			_data.push_back(T(0));
		}
		return *this;
	}

	bool operator<(const CharStringT &p_right) const {
		const T *a = get_data();
		const T *b = p_right.get_data();
		while (*a && *a == *b) {
			a++;
			b++;
		}
		// Unsigned comparison puts char 0xE9 after 'z' even where char is signed. A prefix sorts
		// first, since its terminator is the smallest value.
		return std::make_unsigned_t<T>(*a) < std::make_unsigned_t<T>(*b);
	}

	STANDIN_INTERNAL()
	bool operator==(const CharStringT &p_right) const { return _data == p_right._data; }
	bool operator!=(const CharStringT &p_right) const { return _data != p_right._data; }
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;
typedef CharStringT<char32_t> Char32String;
typedef CharStringT<wchar_t> CharWideString;

} // namespace godot
