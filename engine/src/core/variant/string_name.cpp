#include <godot_cpp/variant/string_name.hpp>

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace godot {

namespace {

struct InternTable {
	std::mutex mutex;
	std::unordered_map<String, StringName::_Entry *> entries;
	// The same entries by the bytes of a C string (Latin-1, one byte per code point, so equal bytes
	// mean equal text): names written in code are found without building a String first. The keys
	// view the texts kept in latin1_texts, which never move.
	std::unordered_map<std::string_view, const StringName::_Entry *> by_latin1;
	std::deque<std::string> latin1_texts;
};

// Never destroyed: names held by static objects may still be compared while the process exits.
InternTable &_table() {
	static InternTable *table = new InternTable;
	return *table;
}

const StringName::_Entry *intern_locked(InternTable &table, const String &p_name) {
	auto it = table.entries.find(p_name);
	if (it != table.entries.end()) {
		return it->second;
	}
	StringName::_Entry *entry = new StringName::_Entry;
	entry->name = p_name;
	entry->hash = uint32_t(p_name.hash());
	table.entries.emplace(p_name, entry);
	return entry;
}

} // namespace

const StringName::_Entry *StringName::_intern(const String &p_name) {
	if (p_name.is_empty()) {
		return nullptr;
	}
	InternTable &table = _table();
	std::lock_guard<std::mutex> lock(table.mutex);
	return intern_locked(table, p_name);
}

const StringName::_Entry *StringName::_intern(const char *p_name) {
	if (!p_name || !*p_name) {
		return nullptr;
	}
	InternTable &table = _table();
	std::lock_guard<std::mutex> lock(table.mutex);
	auto it = table.by_latin1.find(std::string_view(p_name));
	if (it != table.by_latin1.end()) {
		return it->second;
	}
	const _Entry *entry = intern_locked(table, String(p_name));
	table.by_latin1.emplace(std::string_view(table.latin1_texts.emplace_back(p_name)), entry);
	return entry;
}

StringName::StringName(const String &p_from)
		: _entry(_intern(p_from)) {
}

StringName::StringName(const char *p_from, bool p_static)
		: _entry(_intern(p_from)) {
	(void)p_static;
}

StringName::StringName(const wchar_t *p_from)
		: _entry(_intern(String(p_from))) {
}

StringName::StringName(const char16_t *p_from)
		: _entry(_intern(String(p_from))) {
}

StringName::StringName(const char32_t *p_from)
		: _entry(_intern(String(p_from))) {
}

bool StringName::operator==(const String &p_name) const {
	return _entry ? _entry->name == p_name : p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
	return _entry ? _entry->name == p_name : (!p_name || !*p_name);
}

bool StringName::operator==(const char32_t *p_name) const {
	return _entry ? _entry->name == p_name : (!p_name || !*p_name);
}

bool StringName::operator<(const StringName &p_name) const {
	if (_entry == p_name._entry) {
		return false;
	}
	if (!_entry || !p_name._entry) {
		return !_entry;
	}
	return _entry->name < p_name._entry->name;
}

} // namespace godot
