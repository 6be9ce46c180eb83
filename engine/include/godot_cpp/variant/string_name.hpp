#pragma once

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace godot {

// An interned string: equal names share one table entry, so comparing two names compares two pointers.
class StringName {
	friend class String;

	STANDIN_INTERNAL()
	// One interned name.
	struct _Entry {
		String name;
		uint32_t hash = 0;
	};

private:
	// Entries live as long as the process; the empty name has none.
	const _Entry *_entry = nullptr;

	static const _Entry *_intern(const String &p_name);
	static const _Entry *_intern(const char *p_name);

public:
	StringName() = default;
	StringName(const StringName &p_from) = default;
	StringName &operator=(const StringName &p_from) = default;
	StringName(const String &p_from);
	StringName(const char *p_from, bool p_static = false);
	StringName(const wchar_t *p_from);
	StringName(const char16_t *p_from);
	StringName(const char32_t *p_from);

	bool is_empty() const { return _entry == nullptr; }
	int64_t length() const { return _entry ? _entry->name.length() : 0; }
	int64_t hash() const { return _entry ? int64_t(_entry->hash) : int64_t(String().hash()); }

	bool operator==(const StringName &p_name) const { return _entry == p_name._entry; }
	bool operator!=(const StringName &p_name) const { return _entry != p_name._entry; }
	bool operator==(const String &p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }

	// By text, so the order does not depend on where the entries happen to live.
	bool operator<(const StringName &p_name) const;
	bool operator<=(const StringName &p_name) const { return !(p_name < *this); }
	bool operator>(const StringName &p_name) const { return p_name < *this; }
	bool operator>=(const StringName &p_name) const { return !(*this < p_name); }

	STANDIN_INTERNAL()
	// The interned entry, shared by every equal name; null for the empty name. The engine has this, the
	// binding layer does not: for the stand-in's own tests only.
	const void *data_unique_pointer() const { return _entry; }
	bool operator==(const char *p_name) const;
	bool operator!=(const char *p_name) const { return !(*this == p_name); }
	bool operator==(const char32_t *p_name) const;
	bool operator!=(const char32_t *p_name) const { return !(*this == p_name); }
};

inline bool String::operator==(const StringName &p_name) const {
	return p_name == *this;
}
inline bool String::operator!=(const StringName &p_name) const {
	return !(p_name == *this);
}
inline String String::operator+(const StringName &p_name) const {
	return *this + String(p_name);
}
#ifdef STANDIN_ENGINE_SIDE
inline bool operator==(const char *p_str, const StringName &p_name) {
	return p_name == p_str;
}
inline bool operator!=(const char *p_str, const StringName &p_name) {
	return !(p_name == p_str);
}
#endif

} // namespace godot

// The binding layer hashes string names in core/class_db.hpp; the engine side needs it everywhere.
#ifdef STANDIN_ENGINE_SIDE
#include <godot_cpp/core/_standin_string_name_hash.hpp>
#endif
