/*
 * Holds settings as an ordered list of sections, each an ordered list of key and value pairs, and
 * turns them into text and back. Order lives in vectors, while an index beside each vector maps a
 * name to its position, so every insertion or removal must keep the two in step. Parsing feeds
 * each entry through set_value, the same path that callers use, and saving writes the result of
 * encode_to_text. Storing null is how a key is removed.
 */
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include "core/io/variant_parser.hpp"
#include "core/output.hpp"

namespace godot {

namespace {

// Keys are written bare unless a character would not read back that way.
String encode_key(const String &p_key) {
	// One unsuitable character is enough to quote the whole key. The range test catches spaces,
	// control characters and everything beyond printable ASCII, so "my key" is quoted and "my_key"
	// stays bare.
	for (int64_t i = 0; i < p_key.length(); i++) {
		const char32_t c = p_key[i];
		if (c == '=' || c == '"' || c == ';' || c == '[' || c == ']' || c < 33 || c > 126) {
			return String::utf8(standin::quote_string(p_key).c_str());
		}
	}
	return p_key;
}

} // namespace

// The pointer aims into the _sections vector, so it goes stale as soon as a section is inserted or
// erased. Null means there is no such section.
ConfigFile::Section *ConfigFile::_find(const String &p_section) {
	auto it = _section_index.find(p_section);
	return it == _section_index.end() ? nullptr : &_sections[it->second];
}

const ConfigFile::Section *ConfigFile::_find(const String &p_section) const {
	auto it = _section_index.find(p_section);
	return it == _section_index.end() ? nullptr : &_sections[it->second];
}

// Needed after any change that shifts sections, since the index stores plain positions.
void ConfigFile::_rebuild_index() {
	_section_index.clear();
	for (size_t i = 0; i < _sections.size(); i++) {
		_section_index[_sections[i].name] = i;
	}
}

void ConfigFile::_erase_section_at(size_t p_index) {
	_sections.erase(_sections.begin() + int64_t(p_index));
	_rebuild_index();
}

// Adds, replaces or erases one entry. A replaced key keeps its place in the order, a new one goes
// last in its section, and a missing section is created on the way.
void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	Section *section = _find(p_section);
	if (p_value.get_type() == Variant::NIL) {
		// Null erases the key, and a section left empty goes with it.
		if (section == nullptr) {
			return;
		}
		auto it = section->index.find(p_key);
		if (it != section->index.end()) {
			section->values.erase(section->values.begin() + int64_t(it->second));
			// Keys behind the erased one have moved down by one, so the positions are built anew.
			// With a, b and c, erasing b moves c from 2 to 1.
			section->index.clear();
			for (size_t i = 0; i < section->values.size(); i++) {
				section->index[section->values[i].first] = i;
			}
		}
		if (section->values.empty()) {
			_erase_section_at(_section_index[p_section]);
		}
		return;
	}
	if (section == nullptr) {
		Section fresh;
		fresh.name = p_section;
		// Keys outside any section must come before the first header to read back.
		if (p_section.is_empty()) {
			// Inserting at the front moves every other section up by one, which makes the whole
			// index out of date.
			_sections.insert(_sections.begin(), std::move(fresh));
			_rebuild_index();
		} else {
			// The size is read before the push, so it equals the position the new section is about
			// to take.
			_section_index[p_section] = _sections.size();
			_sections.push_back(std::move(fresh));
		}
		// Looked up again because the earlier pointer is null and the new section now lives inside
		// the vector.
		section = _find(p_section);
	}
	auto it = section->index.find(p_key);
	if (it != section->index.end()) {
		section->values[it->second].second = p_value;
	} else {
		// As with sections, the size before appending is the position of the new pair.
		section->index[p_key] = section->values.size();
		section->values.emplace_back(p_key, p_value);
	}
}

// A stored value wins over the default. When the key is missing, a null default counts as no
// default at all: an error is printed and null is returned.
Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const Section *section = _find(p_section);
	if (section != nullptr) {
		auto it = section->index.find(p_key);
		if (it != section->index.end()) {
			return section->values[it->second].second;
		}
	}
	ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), "Couldn't find the given section \"" + p_section + "\" and key \"" + p_key + "\", and no default was given.");
	return p_default;
}

bool ConfigFile::has_section(const String &p_section) const {
	return _find(p_section) != nullptr;
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const Section *section = _find(p_section);
	return section != nullptr && section->index.count(p_key) > 0;
}

// Names come in file order, and the unnamed section, if there is one, appears first as an empty
// string.
PackedStringArray ConfigFile::get_sections() const {
	PackedStringArray out;
	for (const Section &section : _sections) {
		out.push_back(section.name);
	}
	return out;
}

PackedStringArray ConfigFile::get_section_keys(const String &p_section) const {
	const Section *section = _find(p_section);
	ERR_FAIL_NULL_V_MSG(section, PackedStringArray(), "Cannot get keys from nonexistent section \"" + p_section + "\".");
	PackedStringArray out;
	for (const auto &value : section->values) {
		out.push_back(value.first);
	}
	return out;
}

void ConfigFile::erase_section(const String &p_section) {
	// The check has to come first, because the index operator below would add an unknown name with
	// position 0 and the first section would be erased instead.
	ERR_FAIL_COND_MSG(!has_section(p_section), "Cannot erase nonexistent section \"" + p_section + "\".");
	_erase_section_at(_section_index[p_section]);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!has_section(p_section), "Cannot erase key \"" + p_key + "\" from nonexistent section \"" + p_section + "\".");
	ERR_FAIL_COND_MSG(!has_section_key(p_section, p_key), "Cannot erase nonexistent key \"" + p_key + "\" from section \"" + p_section + "\".");
	// Going through set_value with null also drops the section when this was its last key.
	set_value(p_section, p_key, Variant());
}

// Merges the text into what is already held: existing keys are overwritten and others stay.
// Entries read before a syntax error remain in place when ERR_PARSE_ERROR is returned.
Error ConfigFile::_parse(const String &p_path, const std::string &p_text) {
	standin::VariantTextReader reader(p_text);
	// Starts empty, so keys that precede the first header land in the unnamed section.
	String section;
	while (true) {
		standin::VariantTextReader::EntryType type;
		std::string name;
		Variant value;
		standin::ParseError error;
		if (!reader.next_config_entry(type, name, value, error)) {
			ERR_PRINT("ConfigFile parse error at " + p_path + ":" + String::num_int64(error.line) + ": " + String::utf8(error.message.c_str()) + ".");
			return ERR_PARSE_ERROR;
		}
		if (type == standin::VariantTextReader::ENTRY_END) {
			return OK;
		}
		const String text = String::utf8(name.data(), int64_t(name.size()));
		if (type == standin::VariantTextReader::ENTRY_ASSIGN) {
			if (!text.is_empty()) {
				// A key assigned null in the text erases an earlier value of the same key.
				set_value(section, text, value);
			}
		} else if (!text.is_empty()) {
			// Undoes the escaping done by encode_to_text. A header only changes where later keys
			// go, so a section without keys is not created.
			section = text.replace("\\]", "]");
		}
	}
}

Error ConfigFile::load(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return FileAccess::get_open_error();
	}
	const PackedByteArray bytes = f->get_buffer(int64_t(f->get_length()));
	// The byte count is passed along, so the text does not depend on a terminating zero.
	return _parse(p_path, std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size())));
}

Error ConfigFile::parse(const String &p_data) {
	const CharString utf8 = p_data.utf8();
	// The label takes the place of a file path in parse error messages.
	return _parse("<string>", std::string(utf8.get_data(), size_t(utf8.length())));
}

Error ConfigFile::save(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE);
	if (f.is_null()) {
		return FileAccess::get_open_error();
	}
	// The file is closed when the reference goes out of scope, as the FileAccess destructor calls
	// close.
	f->store_string(encode_to_text());
	return OK;
}

// Sections are separated by a blank line, and a header is followed by one. A section "a" holding x
// with the number 1 becomes "[a]", an empty line, then "x=1".
String ConfigFile::encode_to_text() const {
	std::string out;
	for (size_t i = 0; i < _sections.size(); i++) {
		const Section &section = _sections[i];
		if (i > 0) {
			out += "\n";
		}
		if (!section.name.is_empty()) {
			// A closing bracket inside the name would end the header early, so "a]b" is written as
			// "a\]b".
			out += "[" + std::string(section.name.replace("]", "\\]").utf8().get_data()) + "]\n\n";
		}
		for (const auto &value : section.values) {
			out += encode_key(value.first).utf8().get_data();
			out += "=" + standin::write_variant(value.second) + "\n";
		}
	}
	return String::utf8(out.data(), int64_t(out.size()));
}

Error ConfigFile::load_encrypted(const String &, const PackedByteArray &) {
	STANDIN_NOT_IMPLEMENTED("encrypted ConfigFile");
	return ERR_UNAVAILABLE;
}

Error ConfigFile::load_encrypted_pass(const String &, const String &) {
	STANDIN_NOT_IMPLEMENTED("encrypted ConfigFile");
	return ERR_UNAVAILABLE;
}

Error ConfigFile::save_encrypted(const String &, const PackedByteArray &) {
	STANDIN_NOT_IMPLEMENTED("encrypted ConfigFile");
	return ERR_UNAVAILABLE;
}

Error ConfigFile::save_encrypted_pass(const String &, const String &) {
	STANDIN_NOT_IMPLEMENTED("encrypted ConfigFile");
	return ERR_UNAVAILABLE;
}

// Both containers are emptied together, or the index would point at sections that are gone. Call
// this before load or parse to replace the contents instead of merging.
void ConfigFile::clear() {
	_sections.clear();
	_section_index.clear();
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "section", "key", "value"), &ConfigFile::set_value);
	// The null default is what makes a script call without a default report a missing key.
	ClassDB::bind_method(D_METHOD("get_value", "section", "key", "default"), &ConfigFile::get_value, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key", "section", "key"), &ConfigFile::has_section_key);
	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys", "section"), &ConfigFile::get_section_keys);
	ClassDB::bind_method(D_METHOD("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);
	ClassDB::bind_method(D_METHOD("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save", "path"), &ConfigFile::save);
	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);
	ClassDB::bind_method(D_METHOD("load_encrypted", "path", "key"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(D_METHOD("load_encrypted_pass", "path", "password"), &ConfigFile::load_encrypted_pass);
	ClassDB::bind_method(D_METHOD("save_encrypted", "path", "key"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(D_METHOD("save_encrypted_pass", "path", "password"), &ConfigFile::save_encrypted_pass);
	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}

} // namespace godot
