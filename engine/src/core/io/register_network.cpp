/*
 * Registers the HTTP, certificate, TLS and pack writer classes with ClassDB. Unlike
 * register_io_classes it keeps no flag, so each call registers them again.
 */
#include <godot_cpp/classes/http_client.hpp>
#include <godot_cpp/classes/http_request.hpp>
#include <godot_cpp/classes/pck_packer.hpp>
#include <godot_cpp/classes/tls_options.hpp>
#include <godot_cpp/classes/x509_certificate.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

void register_network_classes() {
	using namespace godot;
	ClassDB::register_class<HTTPClient>();
	ClassDB::register_class<X509Certificate>();
	ClassDB::register_class<TLSOptions>();
	ClassDB::register_class<HTTPRequest>();
	ClassDB::register_class<PCKPacker>();
}

} // namespace standin
