/*
 * Runs one HTTP request at a time for a scene node and reports its end through the
 * request_completed signal. request_raw checks the arguments, copies the node's settings into an
 * HttpTransferRequest and starts a transfer; the internal process notification then advances or
 * watches it until it ends or the timeout runs out. The end is reported by a deferred call, and
 * _requesting stays true until that call runs or the request is cancelled. _serial ties the
 * deferred call to its request, so an outdated one emits nothing.
 */
#include <godot_cpp/classes/http_request.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/tls_options.hpp>

#include "core/io/paths.hpp"
#include "core/output.hpp"
#include "scene/main/http_transfer.hpp"

#include <fstream>
#include <sstream>

namespace godot {

namespace {

std::string http_request_to_utf8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// Scheme "http://" or "https://" followed by a host.
bool is_requestable_url(const String &p_url) {
	String rest;
	if (p_url.begins_with("https://")) {
		rest = p_url.substr(8);
	} else if (p_url.begins_with("http://")) {
		rest = p_url.substr(7);
	} else {
		return false;
	}
	int64_t end = rest.length();
	for (const char *stop : { "/", "?", "#" }) {
		int64_t at = rest.find(stop);
		if (at >= 0 && at < end) {
			end = at;
		}
	}
	String authority = rest.substr(0, end);
	int64_t at_sign = authority.rfind("@");
	if (at_sign >= 0) {
		authority = authority.substr(at_sign + 1);
	}
	return !authority.is_empty() && !authority.begins_with(":");
}

// A file that cannot be opened gives the same empty string as an empty file; request_raw then
// leaves trusted_pem empty, which selects the system store.
std::string read_whole_file(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	if (!in) {
		return std::string();
	}
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

} // namespace

HTTPRequest::HTTPRequest() {}

HTTPRequest::~HTTPRequest() {
	if (_transfer) {
		_transfer->stop();
	}
}

Error HTTPRequest::request(const String &p_url, const PackedStringArray &p_custom_headers, HTTPClient::Method p_method, const String &p_request_data) {
	return request_raw(p_url, p_custom_headers, p_method, p_request_data.to_utf8_buffer());
}

// The checks come before any state is touched, so a refused call leaves a running request as it
// was. OK means only that the request was taken on; connection failures arrive later through the
// signal.
Error HTTPRequest::request_raw(const String &p_url, const PackedStringArray &p_custom_headers, HTTPClient::Method p_method, const PackedByteArray &p_request_data_raw) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V_MSG(_requesting, ERR_BUSY, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.");
	ERR_FAIL_INDEX_V(int64_t(p_method), int64_t(HTTPClient::METHOD_MAX), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(!is_requestable_url(p_url), ERR_INVALID_PARAMETER, vformat("Error parsing URL: '%s'.", p_url));

	standin::HttpTransferRequest req;
	req.url = http_request_to_utf8(p_url);
	for (int64_t i = 0; i < p_custom_headers.size(); i++) {
		req.headers.push_back(http_request_to_utf8(p_custom_headers[i]));
	}
	req.method = int(p_method);
	// Built from pointer and length, so zero bytes inside the body survive.
	req.body.assign(reinterpret_cast<const char *>(p_request_data_raw.ptr()), size_t(p_request_data_raw.size()));
	if (!_download_file.is_empty()) {
		req.download_path = standin::globalize_path(_download_file);
	}
	req.accept_gzip = _accept_gzip;
	req.max_redirects = _max_redirects;
	req.body_size_limit = _body_size_limit;
	if (_tls_options.is_valid()) {
		req.verify_peer = !_tls_options->is_unsafe_client();
		if (_tls_options->get_trusted_ca_chain().is_valid()) {
			req.trusted_pem = http_request_to_utf8(_tls_options->get_trusted_ca_chain()->save_to_string());
		}
		if (!_tls_options->get_common_name_override().is_empty()) {
			STANDIN_NOT_IMPLEMENTED("TLSOptions common name override");
		}
	}
	// A CA chain from the TLS options takes precedence; the project-wide bundle is read only when
	// they supplied none.
	if (req.trusted_pem.empty()) {
		String bundle = ProjectSettings::get_singleton()->get_setting("network/tls/certificate_bundle_override", String());
		if (!bundle.is_empty()) {
			req.trusted_pem = read_whole_file(standin::globalize_path(bundle));
		}
	}

	_requesting = true;
	_serial++;
	_time_left = _timeout;
	_downloaded_bytes = 0;
	_body_size = -1;
	_transfer = std::make_shared<standin::HttpTransfer>(req);
	// A failed start has already finished the transfer with an error, so it needs no worker: the
	// next internal process step finds it done and reports it by signal, while the caller still
	// gets OK.
	if (_transfer->start() && _use_threads) {
		_transfer->start_worker();
	}
	set_process_internal(true);
	return OK;
}

// Ends the request without a signal, since the new serial discards a completion that is already
// queued. With a worker, stop() can block for about one 20 ms poll. Internal processing stays on
// until the next step finds no transfer and switches it off.
void HTTPRequest::cancel_request() {
	_serial++;
	if (_transfer) {
		_transfer->stop();
		_transfer.reset();
	}
	_requesting = false;
}

HTTPClient::Status HTTPRequest::get_http_client_status() const {
	if (!_transfer) {
		return HTTPClient::STATUS_DISCONNECTED;
	}
	return HTTPClient::Status(_transfer->client_status());
}

// Locked during a request because _notification reads the flag at each step: switching it
// mid-transfer would have node and worker poll the same handle, or leave nobody polling it.
void HTTPRequest::set_use_threads(bool p_enable) {
	ERR_FAIL_COND(_requesting);
	_use_threads = p_enable;
}

void HTTPRequest::set_body_size_limit(int32_t p_bytes) {
	ERR_FAIL_COND(_requesting);
	_body_size_limit = p_bytes;
}

void HTTPRequest::set_download_file(const String &p_path) {
	ERR_FAIL_COND(_requesting);
	_download_file = p_path;
}

void HTTPRequest::set_download_chunk_size(int32_t p_chunk_size) {
	ERR_FAIL_COND(_requesting);
	_download_chunk_size = p_chunk_size;
}

// Zero disables the timeout. A change is accepted during a request, but the countdown set by
// request_raw is not restarted.
void HTTPRequest::set_timeout(double p_timeout) {
	ERR_FAIL_COND(p_timeout < 0.0);
	_timeout = p_timeout;
}

void HTTPRequest::set_tls_options(const Ref<TLSOptions> &p_client_options) {
	ERR_FAIL_COND(p_client_options.is_null() || p_client_options->is_server());
	_tls_options = p_client_options;
}

// Reads the live count while a transfer exists and the saved one afterwards. The 64-bit value is
// capped to fit the return type: 3000000000 bytes come back as 2147483647.
int32_t HTTPRequest::get_downloaded_bytes() const {
	int64_t bytes = _transfer ? _transfer->downloaded_bytes() : _downloaded_bytes;
	return int32_t(std::min<int64_t>(bytes, INT32_MAX));
}

int32_t HTTPRequest::get_body_size() const {
	int64_t size = _transfer ? _transfer->body_size() : _body_size;
	return int32_t(std::min<int64_t>(size, INT32_MAX));
}

void HTTPRequest::_finish_transfer() {
	// take_outcome joins the worker first, so the counts read next are final. They are saved
	// before the reset because the getters fall back on them.
	standin::HttpTransferOutcome outcome = _transfer->take_outcome();
	_downloaded_bytes = _transfer->downloaded_bytes();
	_body_size = _transfer->body_size();
	_transfer.reset();
	PackedStringArray headers;
	for (const std::string &h : outcome.headers) {
		headers.push_back(String::utf8(h.c_str()));
	}
	PackedByteArray body;
	body.resize(int64_t(outcome.body.size()));
	if (!outcome.body.empty()) {
		std::copy(outcome.body.begin(), outcome.body.end(), body.ptrw());
	}
	_queue_completion(outcome.result, outcome.response_code, headers, body);
}

void HTTPRequest::_queue_completion(int p_result, int p_response_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	// Captured by value: if a completion is queued under serial 5 and cancel_request raises
	// _serial to 6, the deferred call sees the mismatch and returns without emitting.
	uint64_t serial = _serial;
	auto custom = std::make_shared<_standin_CallableCustom>();
	custom->object_id = get_instance_id();
	custom->name = "_request_done";
	custom->function = [this, serial, p_result, p_response_code, p_headers, p_body](const Variant **, int, bool &r_ok) -> Variant {
		r_ok = true;
		// A request cancelled or replaced after its transfer ended says nothing.
		if (serial != _serial || !_requesting) {
			return Variant();
		}
		// Cleared before emitting, so that a handler can start the next request from inside the
		// signal instead of getting ERR_BUSY.
		_requesting = false;
		emit_signal("request_completed", p_result, p_response_code, p_headers, p_body);
		return Variant();
	};
	Callable(custom).call_deferred();
}

void HTTPRequest::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_INTERNAL_PROCESS: {
			if (!_transfer) {
				set_process_internal(false);
				return;
			}
			// A zero wait keeps the frame from blocking. With a worker, this thread must leave the
			// handle alone and only look at is_done().
			if (!_use_threads) {
				_transfer->poll(0);
			}
			if (_transfer->is_done()) {
				_finish_transfer();
				// Switching off after _finish_transfer works because that call only queues the
				// completion. If it emitted directly, a handler starting a new request would have
				// its processing turned off again here.
				set_process_internal(false);
				return;
			}
			// As the engine's Timer child: it fires once the time left drops below zero.
			_time_left -= get_process_delta_time();
			// With a timeout of 1.0 and steps of 0.5 the time left goes 0.5, 0.0, -0.5, so the
			// third step fires. A transfer that is done by then was already handled above and
			// still delivers its outcome.
			if (_timeout > 0.0 && _time_left < 0.0) {
				_transfer->stop();
				_downloaded_bytes = _transfer->downloaded_bytes();
				_body_size = _transfer->body_size();
				_transfer.reset();
				set_process_internal(false);
				_queue_completion(RESULT_TIMEOUT, 0, PackedStringArray(), PackedByteArray());
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			// Also covers a finished transfer whose completion is still queued: leaving the tree
			// silences it.
			if (_requesting) {
				cancel_request();
			}
		} break;
		default:
			break;
	}
}

void HTTPRequest::_bind_methods() {
	// The defaults fill the trailing parameters, so a script can call request with the URL alone
	// and get a GET without extra headers or body.
	ClassDB::bind_method(D_METHOD("request", "url", "custom_headers", "method", "request_data"), &HTTPRequest::request, DEFVAL(PackedStringArray()), DEFVAL(HTTPClient::METHOD_GET), DEFVAL(String()));
	ClassDB::bind_method(D_METHOD("request_raw", "url", "custom_headers", "method", "request_data_raw"), &HTTPRequest::request_raw, DEFVAL(PackedStringArray()), DEFVAL(HTTPClient::METHOD_GET), DEFVAL(PackedByteArray()));
	ClassDB::bind_method(D_METHOD("cancel_request"), &HTTPRequest::cancel_request);
	ClassDB::bind_method(D_METHOD("get_http_client_status"), &HTTPRequest::get_http_client_status);
	ClassDB::bind_method(D_METHOD("set_use_threads", "enable"), &HTTPRequest::set_use_threads);
	ClassDB::bind_method(D_METHOD("is_using_threads"), &HTTPRequest::is_using_threads);
	ClassDB::bind_method(D_METHOD("set_accept_gzip", "enable"), &HTTPRequest::set_accept_gzip);
	ClassDB::bind_method(D_METHOD("is_accepting_gzip"), &HTTPRequest::is_accepting_gzip);
	ClassDB::bind_method(D_METHOD("set_body_size_limit", "bytes"), &HTTPRequest::set_body_size_limit);
	ClassDB::bind_method(D_METHOD("get_body_size_limit"), &HTTPRequest::get_body_size_limit);
	ClassDB::bind_method(D_METHOD("set_max_redirects", "amount"), &HTTPRequest::set_max_redirects);
	ClassDB::bind_method(D_METHOD("get_max_redirects"), &HTTPRequest::get_max_redirects);
	ClassDB::bind_method(D_METHOD("set_download_file", "path"), &HTTPRequest::set_download_file);
	ClassDB::bind_method(D_METHOD("get_download_file"), &HTTPRequest::get_download_file);
	ClassDB::bind_method(D_METHOD("get_downloaded_bytes"), &HTTPRequest::get_downloaded_bytes);
	ClassDB::bind_method(D_METHOD("get_body_size"), &HTTPRequest::get_body_size);
	ClassDB::bind_method(D_METHOD("set_timeout", "timeout"), &HTTPRequest::set_timeout);
	ClassDB::bind_method(D_METHOD("get_timeout"), &HTTPRequest::get_timeout);
	ClassDB::bind_method(D_METHOD("set_download_chunk_size", "chunk_size"), &HTTPRequest::set_download_chunk_size);
	ClassDB::bind_method(D_METHOD("get_download_chunk_size"), &HTTPRequest::get_download_chunk_size);
	ClassDB::bind_method(D_METHOD("set_tls_options", "client_options"), &HTTPRequest::set_tls_options);
	// Properties name their accessors by the strings bound above, so a renamed method has to
	// change in both places.
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "download_file"), "set_download_file", "get_download_file");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "download_chunk_size"), "set_download_chunk_size", "get_download_chunk_size");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_threads"), "set_use_threads", "is_using_threads");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "accept_gzip"), "set_accept_gzip", "is_accepting_gzip");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "body_size_limit"), "set_body_size_limit", "get_body_size_limit");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_redirects"), "set_max_redirects", "get_max_redirects");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "timeout"), "set_timeout", "get_timeout");
	ADD_SIGNAL(MethodInfo("request_completed", PropertyInfo(Variant::INT, "result"), PropertyInfo(Variant::INT, "response_code"), PropertyInfo(Variant::PACKED_STRING_ARRAY, "headers"), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "body")));
	BIND_ENUM_CONSTANT(RESULT_SUCCESS);
	BIND_ENUM_CONSTANT(RESULT_CHUNKED_BODY_SIZE_MISMATCH);
	BIND_ENUM_CONSTANT(RESULT_CANT_CONNECT);
	BIND_ENUM_CONSTANT(RESULT_CANT_RESOLVE);
	BIND_ENUM_CONSTANT(RESULT_CONNECTION_ERROR);
	BIND_ENUM_CONSTANT(RESULT_TLS_HANDSHAKE_ERROR);
	BIND_ENUM_CONSTANT(RESULT_NO_RESPONSE);
	BIND_ENUM_CONSTANT(RESULT_BODY_SIZE_LIMIT_EXCEEDED);
	BIND_ENUM_CONSTANT(RESULT_BODY_DECOMPRESS_FAILED);
	BIND_ENUM_CONSTANT(RESULT_REQUEST_FAILED);
	BIND_ENUM_CONSTANT(RESULT_DOWNLOAD_FILE_CANT_OPEN);
	BIND_ENUM_CONSTANT(RESULT_DOWNLOAD_FILE_WRITE_ERROR);
	BIND_ENUM_CONSTANT(RESULT_REDIRECT_LIMIT_REACHED);
	BIND_ENUM_CONSTANT(RESULT_TIMEOUT);
}

} // namespace godot
