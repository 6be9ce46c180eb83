/*
 * Bundles the choices for a TLS connection: the mode, the certificate chain and an override for
 * the common name. Callers get an object from one of the static factories and read it through the
 * getters; there are no public setters to change it afterwards.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/x509_certificate.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class CryptoKey;

class TLSOptions : public RefCounted {
	GDCLASS(TLSOptions, RefCounted)

	enum Mode {
		MODE_CLIENT,
		MODE_CLIENT_UNSAFE,
		MODE_SERVER,
	};
	Mode _mode = MODE_CLIENT;
	String _common_name_override;
	Ref<X509Certificate> _trusted_ca_chain;

protected:
	static void _bind_methods();

public:
	static Ref<TLSOptions> client(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	static Ref<TLSOptions> client_unsafe(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>());

	bool is_server() const { return _mode == MODE_SERVER; }
	// False for a plain client too, so MODE_CLIENT is recognised by this and is_server both being
	// false.
	bool is_unsafe_client() const { return _mode == MODE_CLIENT_UNSAFE; }
	String get_common_name_override() const { return _common_name_override; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return _trusted_ca_chain; }
};

} // namespace godot
