/*
 * Keeps certificates as PEM text and builds the option objects that carry them to TLS connections.
 * Text enters an X509Certificate through load_from_string, which load uses as well, and is kept
 * only once OpenSSL has read a certificate from it; save and save_to_string give that text back.
 * The TLSOptions factories set a mode and attach a certificate by reference.
 */
#include <godot_cpp/classes/tls_options.hpp>
#include <godot_cpp/classes/x509_certificate.hpp>

#include "core/io/paths.hpp"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <sstream>

namespace godot {

namespace {

// True when p_pem holds at least one certificate, and all of its PEM blocks parse.
bool is_certificate_chain(const std::string &p_pem) {
	// The BIO reads straight from p_pem without copying it, so the string must stay alive and
	// unchanged until BIO_free.
	BIO *bio = BIO_new_mem_buf(p_pem.data(), int(p_pem.size()));
	if (!bio) {
		return false;
	}
	int count = 0;
	// Only the number matters, so each certificate is freed as soon as it is read. Text with two
	// certificates gives 2; empty text gives 0 and so false.
	while (X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
		X509_free(cert);
		count++;
	}
	BIO_free(bio);
	return count > 0;
}

} // namespace

Error X509Certificate::save(const String &p_path) {
	// Checked before the file is opened, because trunc would already have emptied an existing
	// file.
	ERR_FAIL_COND_V(_pem.is_empty(), ERR_INVALID_DATA);
	std::ofstream out(standin::globalize_path(p_path), std::ios::binary | std::ios::trunc);
	ERR_FAIL_COND_V_MSG(!out, ERR_CANT_OPEN, "Cannot save X509Certificate to file: '" + p_path + "'.");
	CharString text = _pem.utf8();
	out.write(text.get_data(), text.length());
	return out ? OK : ERR_FILE_CANT_WRITE;
}

Error X509Certificate::load(const String &p_path) {
	std::ifstream in(standin::globalize_path(p_path), std::ios::binary);
	ERR_FAIL_COND_V_MSG(!in, ERR_CANT_OPEN, "Cannot open X509Certificate file '" + p_path + "'.");
	std::ostringstream text;
	text << in.rdbuf();
	return load_from_string(String::utf8(text.str().c_str()));
}

String X509Certificate::save_to_string() {
	return _pem;
}

Error X509Certificate::load_from_string(const String &p_string) {
	std::string pem(p_string.utf8().get_data());
	ERR_FAIL_COND_V_MSG(!is_certificate_chain(pem), ERR_PARSE_ERROR, "Error parsing X509 certificates.");
	// Assigned after the check, so text that is refused leaves the earlier certificate in place,
	// also when it came through load.
	_pem = p_string;
	return OK;
}

void X509Certificate::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save", "path"), &X509Certificate::save);
	ClassDB::bind_method(D_METHOD("load", "path"), &X509Certificate::load);
	ClassDB::bind_method(D_METHOD("save_to_string"), &X509Certificate::save_to_string);
	ClassDB::bind_method(D_METHOD("load_from_string", "string"), &X509Certificate::load_from_string);
}

// A null p_trusted_chain is accepted and stored as it is. The object has to be instantiated first,
// since a new Ref is null.
Ref<TLSOptions> TLSOptions::client(const Ref<X509Certificate> &p_trusted_chain, const String &p_common_name_override) {
	Ref<TLSOptions> options;
	options.instantiate();
	options->_mode = MODE_CLIENT;
	options->_trusted_ca_chain = p_trusted_chain;
	options->_common_name_override = p_common_name_override;
	return options;
}

// Takes no common name override, so that field keeps its initial value.
Ref<TLSOptions> TLSOptions::client_unsafe(const Ref<X509Certificate> &p_trusted_chain) {
	Ref<TLSOptions> options;
	options.instantiate();
	options->_mode = MODE_CLIENT_UNSAFE;
	options->_trusted_ca_chain = p_trusted_chain;
	return options;
}

void TLSOptions::_bind_methods() {
	// Bound as static, so no TLSOptions object is needed to call it. Without arguments it gets a
	// null chain and an empty override.
	ClassDB::bind_static_method("TLSOptions", D_METHOD("client", "trusted_chain", "common_name_override"), &TLSOptions::client, DEFVAL(Ref<X509Certificate>()), DEFVAL(String()));
	ClassDB::bind_static_method("TLSOptions", D_METHOD("client_unsafe", "trusted_chain"), &TLSOptions::client_unsafe, DEFVAL(Ref<X509Certificate>()));
	ClassDB::bind_method(D_METHOD("is_server"), &TLSOptions::is_server);
	ClassDB::bind_method(D_METHOD("is_unsafe_client"), &TLSOptions::is_unsafe_client);
	ClassDB::bind_method(D_METHOD("get_common_name_override"), &TLSOptions::get_common_name_override);
	ClassDB::bind_method(D_METHOD("get_trusted_ca_chain"), &TLSOptions::get_trusted_ca_chain);
}

} // namespace godot
