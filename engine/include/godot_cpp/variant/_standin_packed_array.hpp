/*
 * Provides a typed array whose copies share a buffer until one of them writes. Reading methods go
 * through _read(), which stands in a static empty vector when there is no buffer. Changes to
 * elements go through _write(), which first makes the buffer exclusive to this array. Comparison,
 * search and sorting use the element operations at the top, so NaN is treated the same way
 * throughout.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace godot {

// How packed arrays compare their elements. Floats order NaN last so sort() keeps a strict weak order.
template <class T, class = void>
struct _standin_PackedElementOps {
	static bool equal(const T &p_a, const T &p_b) { return p_a == p_b; }
	static bool less(const T &p_a, const T &p_b) { return p_a < p_b; }
};

template <class T>
struct _standin_PackedElementOps<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	// NaN equals nothing, itself included, so find(), count() and has() do not match it.
	static bool equal(T p_a, T p_b) { return p_a == p_b; }
	// 1 comes before NaN, while NaN comes before neither 1 nor another NaN. A plain < would make
	// NaN equivalent to every number, which breaks the ordering std::sort requires.
	static bool less(T p_a, T p_b) {
		if (std::isnan(p_a)) {
			return false;
		}
		return std::isnan(p_b) || p_a < p_b;
	}
};

// Copy-on-write storage shared by the packed array classes: copies share one buffer until one of them
// writes (ptrw(), the non-const operator[], any change), which gives the writer its own buffer.
// D is the packed array class, T the element, VT the type the binding layer's methods take and return.
template <class D, class T, class VT = T>
class _standin_PackedArray {
	using Ops = _standin_PackedElementOps<T>;
	using Arg = std::conditional_t<std::is_arithmetic_v<T>, VT, const T &>;
	using Ret = std::conditional_t<std::is_arithmetic_v<T>, VT, T>;

	// Null means empty, so a default-constructed or cleared array allocates nothing. The reverse
	// does not hold: removing the last element with remove_at() leaves a buffer of size zero.
	std::shared_ptr<std::vector<T>> _data;

	static const std::vector<T> &_empty() {
		static const std::vector<T> empty;
		return empty;
	}
	const std::vector<T> &_read() const { return _data ? *_data : _empty(); }
	// Creates a missing buffer and copies a shared one, leaving the other holders on the old one.
	// As this may replace the buffer, call it before taking iterators or pointers for a change.
	std::vector<T> &_write() {
		if (!_data) {
			_data = std::make_shared<std::vector<T>>();
		} else if (_data.use_count() > 1) {
			_data = std::make_shared<std::vector<T>>(*_data);
		}
		return *_data;
	}

protected:
	static const T &_fallback() {
		static const T fallback{};
		return fallback;
	}

public:
	_standin_PackedArray() = default;
	_standin_PackedArray(const _standin_PackedArray &p_from) = default;
	_standin_PackedArray(_standin_PackedArray &&p_from) = default;
	_standin_PackedArray &operator=(const _standin_PackedArray &p_from) = default;
	_standin_PackedArray &operator=(_standin_PackedArray &&p_from) = default;
	_standin_PackedArray(std::initializer_list<T> p_init) {
		if (p_init.size() > 0) {
			_data = std::make_shared<std::vector<T>>(p_init);
		}
	}

	int64_t size() const { return int64_t(_read().size()); }
	bool is_empty() const { return _read().empty(); }

	// New elements are zero (default-constructed).
	int64_t resize(int64_t p_new_size) {
		ERR_FAIL_COND_V(p_new_size < 0, int64_t(ERR_INVALID_PARAMETER));
		if (p_new_size == size()) {
			return OK;
		}
		// Dropping the reference avoids copying a shared buffer just to empty it.
		if (p_new_size == 0) {
			_data.reset();
			return OK;
		}
		_write().resize(size_t(p_new_size));
		return OK;
	}
	bool push_back(Arg p_value) {
		// The cast converts from the argument type to the element type: with int64_t arguments and
		// uint8_t elements, 300 is stored as 44.
		_write().push_back(T(p_value));
		return true;
	}
	bool append(Arg p_value) { return push_back(p_value); }
	void append_array(const D &p_array) {
		const std::vector<T> &other = p_array._read();
		if (other.empty()) {
			return;
		}
		if (is_empty()) {
			// Adopts the other buffer without copying elements; the first later write on either
			// side separates them.
			_data = p_array._data;
			return;
		}
		// Copy first: p_array may share this very buffer.
		std::vector<T> add = other;
		std::vector<T> &mine = _write();
		mine.insert(mine.end(), add.begin(), add.end());
	}
	int64_t insert(int64_t p_at_index, Arg p_value) {
		// The bound is size() + 1 so that an index equal to size() is valid and appends.
		ERR_FAIL_INDEX_V(p_at_index, size() + 1, int64_t(ERR_INVALID_PARAMETER));
		std::vector<T> &v = _write();
		v.insert(v.begin() + p_at_index, T(p_value));
		return OK;
	}
	void remove_at(int64_t p_index) {
		ERR_FAIL_INDEX(p_index, size());
		std::vector<T> &v = _write();
		v.erase(v.begin() + p_index);
	}
	void set(int64_t p_index, Arg p_value) {
		ERR_FAIL_INDEX(p_index, size());
		_write()[size_t(p_index)] = T(p_value);
	}
	void fill(Arg p_value) {
		// Stops here because _write() would allocate a buffer for an empty array.
		if (is_empty()) {
			return;
		}
		std::vector<T> &v = _write();
		std::fill(v.begin(), v.end(), T(p_value));
	}
	// Releases this array's reference only; copies that share the buffer keep their elements.
	void clear() { _data.reset(); }

	int64_t find(Arg p_value, int64_t p_from = 0) const {
		const std::vector<T> &v = _read();
		// A negative start finds nothing here, whereas rfind() counts it from the end.
		if (p_from < 0) {
			return -1;
		}
		// Converting once makes the comparison use element precision: in an array of float,
		// searching for the double 0.1 matches a stored 0.1f.
		const T value = T(p_value);
		for (int64_t i = p_from; i < int64_t(v.size()); i++) {
			if (Ops::equal(v[size_t(i)], value)) {
				return i;
			}
		}
		return -1;
	}
	int64_t rfind(Arg p_value, int64_t p_from = -1) const {
		const std::vector<T> &v = _read();
		// With five elements, the default -1 becomes 4, the last index.
		if (p_from < 0) {
			p_from += int64_t(v.size());
		}
		// Also covers the empty array, where -1 + 0 is still negative.
		if (p_from < 0 || p_from >= int64_t(v.size())) {
			return -1;
		}
		const T value = T(p_value);
		for (int64_t i = p_from; i >= 0; i--) {
			if (Ops::equal(v[size_t(i)], value)) {
				return i;
			}
		}
		return -1;
	}
	bool has(Arg p_value) const { return find(p_value) != -1; }
	int64_t count(Arg p_value) const {
		const T value = T(p_value);
		int64_t c = 0;
		for (const T &e : _read()) {
			if (Ops::equal(e, value)) {
				c++;
			}
		}
		return c;
	}

	void reverse() {
		// With fewer than two elements the order cannot change, so a shared buffer is left shared.
		if (size() < 2) {
			return;
		}
		std::vector<T> &v = _write();
		std::reverse(v.begin(), v.end());
	}
	void sort() {
		if (size() < 2) {
			return;
		}
		std::vector<T> &v = _write();
		std::sort(v.begin(), v.end(), [](const T &p_a, const T &p_b) { return Ops::less(p_a, p_b); });
	}
	// On a sorted array: the index of the first element not less than the value, or (p_before false)
	// the first one greater.
	int64_t bsearch(Arg p_value, bool p_before = true) const {
		const std::vector<T> &v = _read();
		const T value = T(p_value);
		auto less = [](const T &p_a, const T &p_b) { return Ops::less(p_a, p_b); };
		// For 1, 3, 3, 5 and the value 3, the result is 1 with p_before and 3 without. An absent 4
		// gives 3 either way, and a value above all elements gives size().
		auto it = p_before ? std::lower_bound(v.begin(), v.end(), value, less) : std::upper_bound(v.begin(), v.end(), value, less);
		return int64_t(it - v.begin());
	}

	// Negative bounds count from the end; both are clamped to the array.
	D slice(int64_t p_begin, int64_t p_end = 2147483647) const {
		D result;
		const int64_t s = size();
		// With five elements, slice(-2) turns into 3 to 5 and slice(1, -1) into 1 to 4; the large
		// default end is clamped to 5.
		int64_t begin = std::clamp(p_begin, -s, s);
		if (begin < 0) {
			begin += s;
		}
		int64_t end = std::clamp(p_end, -s, s);
		if (end < 0) {
			end += s;
		}
		// Reversed bounds report an error, while equal bounds quietly give an empty array.
		ERR_FAIL_COND_V(begin > end, result);
		if (end > begin) {
			const std::vector<T> &v = _read();
			result._data = std::make_shared<std::vector<T>>(v.begin() + begin, v.begin() + end);
		}
		return result;
	}
	D duplicate() const {
		D result;
		// Only the buffer reference is copied; the elements are copied when either array first
		// writes.
		result._data = _data;
		return result;
	}

	// Gives null for a zero-size buffer as well, matching ptrw().
	const T *ptr() const { return _data && !_data->empty() ? _data->data() : nullptr; }
	// Writes through the returned pointer bypass the sharing check. A copy of the array made
	// afterwards shares the buffer and would see them, so fetch the pointer again after copying.
	T *ptrw() {
		if (is_empty()) {
			return nullptr;
		}
		return _write().data();
	}

	const T &operator[](int64_t p_index) const {
		ERR_FAIL_INDEX_V(p_index, size(), _fallback());
		return _read()[size_t(p_index)];
	}
	// Separates a shared buffer even if the caller only reads; use a const array to avoid that
	// copy.
	T &operator[](int64_t p_index) {
		static T dummy{};
		if (unlikely(p_index < 0 || p_index >= size())) {
			_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, size(), "p_index", "size()");
			// The dummy is shared by all bad accesses of this array type, so it is reset to drop
			// what an earlier caller wrote into it.
			dummy = T{};
			return dummy;
		}
		return _write()[size_t(p_index)];
	}

	const T *begin() const { return ptr(); }
	const T *end() const { return ptr() ? ptr() + size() : nullptr; }
	// A range-for over a non-const array comes through here and so may copy a shared buffer.
	T *begin() { return ptrw(); }
	T *end() {
		T *p = ptrw();
		// Null matches begin() on an empty array, so a loop over it ends at once.
		return p ? p + size() : nullptr;
	}

	bool operator==(const D &p_other) const {
		const std::vector<T> &a = _read();
		const std::vector<T> &b = p_other._read();
		if (a.size() != b.size()) {
			return false;
		}
		// There is no shortcut for a shared buffer: an array containing NaN is unequal even to
		// itself.
		for (size_t i = 0; i < a.size(); i++) {
			if (!Ops::equal(a[i], b[i])) {
				return false;
			}
		}
		return true;
	}
	bool operator!=(const D &p_other) const { return !(*this == p_other); }

	STANDIN_INTERNAL()
	Ret get(int64_t p_index) const {
		// Returns by value, so unlike the non-const operator[] it leaves a shared buffer alone.
		ERR_FAIL_INDEX_V(p_index, size(), Ret(_fallback()));
		return Ret(_read()[size_t(p_index)]);
	}
	// Engine-internal: whether two arrays currently share one buffer.
	bool _shares_buffer_with(const D &p_other) const { return _data && _data == p_other._data; }
};

} // namespace godot
