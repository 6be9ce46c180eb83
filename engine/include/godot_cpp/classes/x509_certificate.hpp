#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// One or more certificates in PEM form; the stand-in keeps the text and hands it to the TLS layer.
class X509Certificate : public Resource {
	GDCLASS(X509Certificate, Resource)

	String _pem;

protected:
	static void _bind_methods();

public:
	Error save(const String &p_path);
	Error load(const String &p_path);
	String save_to_string();
	Error load_from_string(const String &p_string);
};

} // namespace godot
