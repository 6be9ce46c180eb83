/*
 * Array and Dictionary are handles to a shared data block, so copying a handle shares the
 * contents, while duplicate and slice build separate storage. Dictionary keeps its pairs in a
 * vector in insertion order and finds keys by linear search, so a key needs equality but no hash.
 * Bad positions are reported through the error macros and yield nil or a dummy value. References
 * and pointers handed out point into the vectors, so growing or erasing can invalidate them.
 */
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <algorithm>
#include <cstdlib>

namespace godot {

struct Array::Data {
	std::vector<Variant> items;
};

Array::Array()
		: _p(std::make_shared<Data>()) {}
Array::~Array() = default;

int64_t Array::size() const {
	return int64_t(_p->items.size());
}

bool Array::is_empty() const {
	return _p->items.empty();
}

void Array::clear() {
	_p->items.clear();
}

void Array::resize(int64_t p_size) {
	// A negative size would turn into a huge one in the cast below. Growing fills the new places
	// with nil.
	ERR_FAIL_COND(p_size < 0);
	_p->items.resize(size_t(p_size));
}

void Array::push_back(const Variant &p_value) {
	_p->items.push_back(p_value);
}

void Array::append_array(const Array &p_array) {
	// Copied first because p_array may share this storage, and inserting a vector's own range into
	// itself is undefined. Appending [1, 2] to itself gives [1, 2, 1, 2].
	std::vector<Variant> copy = p_array._p->items;
	_p->items.insert(_p->items.end(), copy.begin(), copy.end());
}

void Array::push_front(const Variant &p_value) {
	_p->items.insert(_p->items.begin(), p_value);
}

Variant Array::pop_back() {
	if (_p->items.empty()) {
		return Variant();
	}
	Variant v = _p->items.back();
	_p->items.pop_back();
	return v;
}

Variant Array::pop_front() {
	if (_p->items.empty()) {
		return Variant();
	}
	Variant v = _p->items.front();
	_p->items.erase(_p->items.begin());
	return v;
}

Variant Array::pop_at(int64_t p_position) {
	int64_t n = size();
	// Negative positions count from the end: with three elements -1 becomes 2, while -4 becomes -1
	// and fails the check below.
	if (p_position < 0) {
		p_position += n;
	}
	ERR_FAIL_INDEX_V(p_position, n, Variant());
	Variant v = _p->items[size_t(p_position)];
	_p->items.erase(_p->items.begin() + p_position);
	return v;
}

void Array::insert(int64_t p_position, const Variant &p_value) {
	int64_t n = size();
	if (p_position < 0) {
		p_position += n;
	}
	// The limit is n + 1 because inserting at n appends. Position -1 means before the last
	// element, not after it.
	ERR_FAIL_INDEX(p_position, n + 1);
	_p->items.insert(_p->items.begin() + p_position, p_value);
}

void Array::remove_at(int64_t p_position) {
	int64_t n = size();
	if (p_position < 0) {
		p_position += n;
	}
	ERR_FAIL_INDEX(p_position, n);
	_p->items.erase(_p->items.begin() + p_position);
}

void Array::erase(const Variant &p_value) {
	// Removes the first match and leaves later duplicates; a missing value is ignored.
	auto it = std::find(_p->items.begin(), _p->items.end(), p_value);
	if (it != _p->items.end()) {
		_p->items.erase(it);
	}
}

void Array::fill(const Variant &p_value) {
	std::fill(_p->items.begin(), _p->items.end(), p_value);
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->items.empty(), Variant(), "Can't take value from empty array.");
	return _p->items.front();
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->items.empty(), Variant(), "Can't take value from empty array.");
	return _p->items.back();
}

Variant Array::pick_random() const {
	if (_p->items.empty()) {
		return Variant();
	}
	return _p->items[size_t(std::rand()) % _p->items.size()];
}

int64_t Array::find(const Variant &p_what, int64_t p_from) const {
	int64_t n = size();
	// With five elements a start of -2 becomes 3, and one before the beginning is clamped to 0.
	if (p_from < 0) {
		p_from = std::max<int64_t>(0, p_from + n);
	}
	for (int64_t i = p_from; i < n; i++) {
		if (_p->items[size_t(i)] == p_what) {
			return i;
		}
	}
	return -1;
}

int64_t Array::rfind(const Variant &p_what, int64_t p_from) const {
	int64_t n = size();
	if (p_from < 0) {
		p_from += n;
	}
	// A start past the end drops to the last element. On an empty array, or when a negative start
	// reaches before the beginning, i starts below 0 and the result is -1.
	for (int64_t i = std::min(p_from, n - 1); i >= 0; i--) {
		if (_p->items[size_t(i)] == p_what) {
			return i;
		}
	}
	return -1;
}

int64_t Array::count(const Variant &p_value) const {
	return int64_t(std::count(_p->items.begin(), _p->items.end(), p_value));
}

bool Array::has(const Variant &p_value) const {
	return find(p_value) >= 0;
}

void Array::reverse() {
	std::reverse(_p->items.begin(), _p->items.end());
}

void Array::sort() {
	// The sort is stable, so elements that compare equal keep their order.
	std::stable_sort(_p->items.begin(), _p->items.end(), [](const Variant &a, const Variant &b) { return a < b; });
}

void Array::shuffle() {
	// Fisher-Yates: each step swaps the last unsettled place with a random one among the first i,
	// itself included.
	for (size_t i = _p->items.size(); i > 1; i--) {
		std::swap(_p->items[i - 1], _p->items[size_t(std::rand()) % i]);
	}
}

Array Array::duplicate(bool p_deep) const {
	Array copy;
	copy._p->items.reserve(_p->items.size());
	for (const Variant &v : _p->items) {
		// A shallow copy takes the elements as they are; a deep one duplicates each element in
		// turn.
		copy._p->items.push_back(p_deep ? v.duplicate(true) : v);
	}
	return copy;
}

Array Array::slice(int64_t p_begin, int64_t p_end, int64_t p_step, bool p_deep) const {
	Array result;
	int64_t n = size();
	if (p_begin < 0) {
		p_begin = std::max<int64_t>(0, p_begin + n);
	}
	// The end is exclusive and negative values count back from the size: slice(-3, -1, 1) on five
	// elements takes indexes 2 and 3.
	if (p_end < 0) {
		p_end += n;
	}
	p_end = std::min(p_end, n);
	// A zero step would loop forever, so it is an error and gives an empty array.
	ERR_FAIL_COND_V(p_step == 0, result);
	if (p_step > 0) {
		for (int64_t i = p_begin; i < p_end; i += p_step) {
			result.push_back(p_deep ? _p->items[size_t(i)].duplicate(true) : _p->items[size_t(i)]);
		}
	} else {
		// Walks backwards, still excluding the end: slice(4, 1, -2) on five elements takes indexes
		// 4 and 2.
		for (int64_t i = std::min(p_begin, n - 1); i > p_end; i += p_step) {
			result.push_back(p_deep ? _p->items[size_t(i)].duplicate(true) : _p->items[size_t(i)]);
		}
	}
	return result;
}

Variant Array::max() const {
	if (_p->items.empty()) {
		return Variant();
	}
	Variant best = _p->items[0];
	for (const Variant &v : _p->items) {
		// Strict comparison keeps the first of several equal maxima.
		if (best < v) {
			best = v;
		}
	}
	return best;
}

Variant Array::min() const {
	if (_p->items.empty()) {
		return Variant();
	}
	Variant best = _p->items[0];
	for (const Variant &v : _p->items) {
		if (v < best) {
			best = v;
		}
	}
	return best;
}

Variant &Array::operator[](int64_t p_index) {
	static Variant dummy;
	// Negative indexes are rejected here, not counted from the end. A reference must still be
	// returned, hence the static dummy.
	ERR_FAIL_INDEX_V(p_index, size(), dummy);
	return _p->items[size_t(p_index)];
}

const Variant &Array::operator[](int64_t p_index) const {
	static const Variant dummy;
	ERR_FAIL_INDEX_V(p_index, size(), dummy);
	return _p->items[size_t(p_index)];
}

bool Array::operator==(const Array &p_other) const {
	// Handles to the same block are equal without comparing elements.
	return _p == p_other._p || _p->items == p_other._p->items;
}

void Array::_standin_reserve(int64_t p_size) {
	// Changes capacity, not size, so later appends up to this count do not move the elements.
	_p->items.reserve(size_t(p_size));
}

const Variant *Array::begin() const {
	return _p->items.data();
}

const Variant *Array::end() const {
	return _p->items.data() + _p->items.size();
}

struct Dictionary::Data {
	// Keys must be unique. Methods that add a key look it up first, except duplicate, whose source
	// is already unique, and _standin_append_new.
	std::vector<std::pair<Variant, Variant>> items;

	int64_t index_of(const Variant &p_key) const {
		for (size_t i = 0; i < items.size(); i++) {
			if (items[i].first == p_key) {
				return int64_t(i);
			}
		}
		return -1;
	}
};

Dictionary::Dictionary()
		: _p(std::make_shared<Data>()) {}
Dictionary::~Dictionary() = default;

int64_t Dictionary::size() const {
	return int64_t(_p->items.size());
}

bool Dictionary::is_empty() const {
	return _p->items.empty();
}

void Dictionary::clear() {
	_p->items.clear();
}

bool Dictionary::has(const Variant &p_key) const {
	return _p->index_of(p_key) >= 0;
}

bool Dictionary::has_all(const Array &p_keys) const {
	// An empty key list gives true.
	for (int64_t i = 0; i < p_keys.size(); i++) {
		if (!has(p_keys[i])) {
			return false;
		}
	}
	return true;
}

bool Dictionary::erase(const Variant &p_key) {
	int64_t i = _p->index_of(p_key);
	if (i < 0) {
		return false;
	}
	_p->items.erase(_p->items.begin() + i);
	return true;
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	int64_t i = _p->index_of(p_key);
	// The default stands in for a missing key; a key that holds nil still returns nil.
	return i < 0 ? p_default : _p->items[size_t(i)].second;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	// Returns the first match in insertion order. A nil result may mean no match or a nil key.
	for (const auto &kv : _p->items) {
		if (kv.second == p_value) {
			return kv.first;
		}
	}
	return Variant();
}

Array Dictionary::keys() const {
	Array a;
	for (const auto &kv : _p->items) {
		a.push_back(kv.first);
	}
	return a;
}

Array Dictionary::values() const {
	Array a;
	for (const auto &kv : _p->items) {
		a.push_back(kv.second);
	}
	return a;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	// Works from a copy because both handles may share one block. Merging {a: 2, b: 3} into {a: 1}
	// gives {a: 1, b: 3}, or {a: 2, b: 3} with overwrite, and a keeps its place.
	std::vector<std::pair<Variant, Variant>> other = p_dictionary._p->items;
	for (const auto &kv : other) {
		int64_t i = _p->index_of(kv.first);
		if (i < 0) {
			_p->items.push_back(kv);
		} else if (p_overwrite) {
			_p->items[size_t(i)].second = kv.second;
		}
	}
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	Dictionary copy;
	for (const auto &kv : _p->items) {
		// A deep copy duplicates the values but not the keys.
		copy._p->items.emplace_back(kv.first, p_deep ? kv.second.duplicate(true) : kv.second);
	}
	return copy;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	int64_t i = _p->index_of(p_key);
	if (i >= 0) {
		return _p->items[size_t(i)].second;
	}
	// A missing key is added with nil, so even a read through this overload can grow the
	// dictionary.
	_p->items.emplace_back(p_key, Variant());
	return _p->items.back().second;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	static const Variant nil;
	int64_t i = _p->index_of(p_key);
	return i < 0 ? nil : _p->items[size_t(i)].second;
}

void Dictionary::_standin_reserve(int64_t p_size) {
	_p->items.reserve(size_t(p_size));
}

void Dictionary::_standin_append_new(const Variant &p_key, const Variant &p_value) {
	// Skips the lookup, so the caller must know the key is new. With a duplicate, index_of would
	// find the earlier entry and hide this one.
	_p->items.emplace_back(p_key, p_value);
}

bool Dictionary::operator==(const Dictionary &p_other) const {
	if (_p == p_other._p) {
		return true;
	}
	// With equal sizes and unique keys, checking one direction is enough. Order does not matter:
	// {a: 1, b: 2} equals {b: 2, a: 1}.
	if (size() != p_other.size()) {
		return false;
	}
	for (const auto &kv : _p->items) {
		int64_t i = p_other._p->index_of(kv.first);
		if (i < 0 || !(p_other._p->items[size_t(i)].second == kv.second)) {
			return false;
		}
	}
	return true;
}

} // namespace godot
