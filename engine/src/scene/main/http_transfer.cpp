/*
 * Carries out one HTTP or HTTPS transfer with a libcurl easy handle driven by a multi handle.
 * start() configures both, then either the owner calls poll() repeatedly or start_worker() does so
 * on a thread; libcurl calls back into on_header and on_body, which gather the outcome and publish
 * progress through atomics. _finish translates the libcurl code, completes the outcome, frees the
 * handles and sets _done last. The owner waits for is_done() before calling take_outcome(), and an
 * object serves a single transfer.
 */
#include "scene/main/http_transfer.hpp"

#include <godot_cpp/classes/http_client.hpp>
#include <godot_cpp/classes/http_request.hpp>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <mutex>

namespace standin {

using godot::HTTPClient;
using godot::HTTPRequest;

namespace {

// call_once lets transfers start from several threads while the process-wide setup runs once, with
// later callers waiting for it to complete.
void global_init() {
	static std::once_flag once;
	std::call_once(once, [] {
		// As the engine does at start-up: a peer that hangs up is an error result, not the end of the process.
		std::signal(SIGPIPE, SIG_IGN);
		curl_global_init(CURL_GLOBAL_DEFAULT);
	});
}

// libcurl needs plain functions, so the user pointer set in start() leads back to the object.
// Returning anything but the full byte count makes libcurl abort with CURLE_WRITE_ERROR, which
// on_body uses to stop a transfer.
size_t header_callback(char *p_data, size_t p_size, size_t p_count, void *p_user) {
	return static_cast<HttpTransfer *>(p_user)->on_header(p_data, p_size * p_count);
}

size_t body_callback(char *p_data, size_t p_size, size_t p_count, void *p_user) {
	return static_cast<HttpTransfer *>(p_user)->on_body(p_data, p_size * p_count);
}

bool starts_with_nocase(const std::string &p_text, const char *p_prefix) {
	size_t n = std::strlen(p_prefix);
	if (p_text.size() < n) {
		return false;
	}
	for (size_t i = 0; i < n; i++) {
		// The casts matter because tolower is undefined for negative char values other than EOF.
		if (std::tolower((unsigned char)p_text[i]) != std::tolower((unsigned char)p_prefix[i])) {
			return false;
		}
	}
	return true;
}

bool has_header(const std::vector<std::string> &p_headers, const char *p_name) {
	// The colon makes the whole name match: "User-Agent" does not match a header
	// "User-Agent-Extra: x".
	std::string prefix = std::string(p_name) + ":";
	return std::any_of(p_headers.begin(), p_headers.end(), [&](const std::string &h) { return starts_with_nocase(h, prefix.c_str()); });
}

// The table is indexed by HTTPClient::Method, so its order must follow that enum. Values out of
// range fall back to "GET".
const char *method_name(int p_method) {
	static const char *names[] = { "GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "TRACE", "CONNECT", "PATCH" };
	return p_method >= 0 && p_method < HTTPClient::METHOD_MAX ? names[p_method] : "GET";
}

// Codes without a case, CURLE_WRITE_ERROR and CURLE_FAILED_INIT among them, become a connection
// error; _finish refines the write errors that on_body caused.
int result_of(int p_code) {
	switch (p_code) {
		case CURLE_OK:
			return HTTPRequest::RESULT_SUCCESS;
		case CURLE_COULDNT_RESOLVE_HOST:
		case CURLE_COULDNT_RESOLVE_PROXY:
			return HTTPRequest::RESULT_CANT_RESOLVE;
		case CURLE_COULDNT_CONNECT:
			return HTTPRequest::RESULT_CANT_CONNECT;
		case CURLE_SSL_CONNECT_ERROR:
		case CURLE_PEER_FAILED_VERIFICATION:
		case CURLE_SSL_CERTPROBLEM:
		case CURLE_SSL_CIPHER:
		case CURLE_SSL_CACERT_BADFILE:
		case CURLE_SSL_ISSUER_ERROR:
		case CURLE_USE_SSL_FAILED:
			return HTTPRequest::RESULT_TLS_HANDSHAKE_ERROR;
		case CURLE_TOO_MANY_REDIRECTS:
			return HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED;
		case CURLE_BAD_CONTENT_ENCODING:
			return HTTPRequest::RESULT_BODY_DECOMPRESS_FAILED;
		case CURLE_FILESIZE_EXCEEDED:
			return HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED;
		default:
			return HTTPRequest::RESULT_CONNECTION_ERROR;
	}
}

} // namespace

HttpTransfer::HttpTransfer(const HttpTransferRequest &p_request)
		: _request(p_request) {}

HttpTransfer::~HttpTransfer() {
	// The worker uses the handles, so it has to be joined before they are freed.
	stop();
	_release();
}

bool HttpTransfer::start() {
	global_init();
	CURL *curl = curl_easy_init();
	CURLM *multi = curl_multi_init();
	// The members are still null here, so the handle that did succeed is freed locally and _finish
	// skips its libcurl calls.
	if (!curl || !multi) {
		if (curl) {
			curl_easy_cleanup(curl);
		}
		if (multi) {
			curl_multi_cleanup(multi);
		}
		_finish(CURLE_FAILED_INIT);
		return false;
	}
	_curl = curl;
	_multi = multi;

	curl_easy_setopt(curl, CURLOPT_URL, _request.url.c_str());
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header_callback);
	curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, body_callback);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	// As the engine: a redirect is followed while max_redirects allows (a negative limit never stops it);
	// one past the limit ends the request with that redirect's own status and headers, its body unread.
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(_request.max_redirects));
	// This option both sends the header and makes libcurl decode the reply. A caller who supplies
	// an own Accept-Encoding therefore receives the body still encoded.
	if (_request.accept_gzip && !has_header(_request.headers, "Accept-Encoding")) {
		curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
	}
	if (!has_header(_request.headers, "User-Agent")) {
		curl_easy_setopt(curl, CURLOPT_USERAGENT, "GodotEngine/4.3.stable.official (Linux)");
	}

	curl_slist *list = nullptr;
	for (const std::string &h : _request.headers) {
		list = curl_slist_append(list, h.c_str());
	}
	// libcurl's own "Expect: 100-continue" would delay bodies; the engine never sends it.
	list = curl_slist_append(list, "Expect:");
	// libcurl keeps using this list without copying it, so it is held until _release has cleaned
	// up the easy handle.
	_header_list = list;
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

	if (_request.method == HTTPClient::METHOD_HEAD) {
		curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
	} else if (_request.method != HTTPClient::METHOD_GET) {
		curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_name(_request.method));
	}
	if (!_request.body.empty() || _request.method == HTTPClient::METHOD_POST || _request.method == HTTPClient::METHOD_PUT || _request.method == HTTPClient::METHOD_PATCH) {
		// POSTFIELDS turns the request into a POST, so the method name is set again below;
		// otherwise a GET with a body would go out as POST. libcurl does not copy the data, which
		// is why it points into _request, and the explicit size keeps zero bytes intact.
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, _request.body.data());
		curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(_request.body.size()));
		if (_request.method != HTTPClient::METHOD_POST) {
			curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_name(_request.method));
		}
	}

	if (!_request.trusted_pem.empty()) {
		curl_blob blob;
		blob.data = const_cast<char *>(_request.trusted_pem.data());
		blob.len = _request.trusted_pem.size();
		// The copy flag lets the blob struct and its data go once the call returns.
		blob.flags = CURL_BLOB_COPY;
		curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
	}
	if (!_request.verify_peer) {
		curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
		curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
	}

	if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
		_finish(CURLE_FAILED_INIT);
		return false;
	}
	return true;
}

bool HttpTransfer::poll(int p_wait_ms) {
	if (is_done()) {
		return true;
	}
	if (!_multi) {
		return is_done();
	}
	int running = 0;
	curl_multi_perform(_multi, &running);
	int pending = 0;
	while (CURLMsg *msg = curl_multi_info_read(_multi, &pending)) {
		if (msg->msg == CURLMSG_DONE) {
			// _finish frees the multi handle and the message with it, so neither may be touched
			// afterwards.
			_finish(msg->data.result);
			return true;
		}
	}
	// The wait comes after the work, so activity that ends it is handled by the next call.
	if (running && p_wait_ms > 0) {
		curl_multi_poll(_multi, nullptr, 0, p_wait_ms, nullptr);
	}
	return false;
}

void HttpTransfer::start_worker() {
	_worker = std::thread([this] {
		while (!_cancel.load(std::memory_order_relaxed)) {
			if (poll(20)) {
				break;
			}
		}
	});
}

// Does not call _finish, so a transfer stopped midway stays not done and has no outcome to take.
// Repeated calls are harmless, since a joined thread is no longer joinable. The worker itself must
// not call this, as it would join itself.
void HttpTransfer::stop() {
	_cancel.store(true, std::memory_order_relaxed);
	if (_worker.joinable()) {
		_worker.join();
	}
}

int HttpTransfer::client_status() const {
	if (is_done()) {
		return HTTPClient::STATUS_DISCONNECTED;
	}
	return _got_headers.load(std::memory_order_relaxed) ? HTTPClient::STATUS_BODY : HTTPClient::STATUS_REQUESTING;
}

HttpTransferOutcome HttpTransfer::take_outcome() {
	// _done is set shortly before the worker function returns, so the thread may still be running
	// here. The outcome is moved out, hence one call per transfer.
	if (_worker.joinable()) {
		_worker.join();
	}
	return std::move(_outcome);
}

size_t HttpTransfer::on_header(const char *p_data, size_t p_size) {
	std::string line(p_data, p_size);
	while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
		line.pop_back();
	}
	if (starts_with_nocase(line, "HTTP/")) {
		// A new response (after a redirect or a 100 Continue): forget the headers of the last one.
		_outcome.headers.clear();
		_content_length = -1;
		_body_size.store(-1, std::memory_order_relaxed);
		return p_size;
	}
	// The blank line closes a header block, and only then is the length published.
	// "Content-Length: 42" gives 42; a missing, negative or non-numeric value gives -1, meaning
	// unknown.
	if (line.empty()) {
		_body_size.store(_content_length, std::memory_order_relaxed);
		_got_headers.store(true, std::memory_order_relaxed);
		return p_size;
	}
	if (starts_with_nocase(line, "content-length:")) {
		const char *digits = line.c_str() + std::strlen("content-length:");
		char *end = nullptr;
		long long value = std::strtoll(digits, &end, 10);
		_content_length = (end != digits && value >= 0) ? int64_t(value) : -1;
	}
	_outcome.headers.push_back(line);
	return p_size;
}

size_t HttpTransfer::on_body(const char *p_data, size_t p_size) {
	int64_t total = _downloaded.load(std::memory_order_relaxed) + int64_t(p_size);
	// Checked before storing, so a refused chunk leaves no bytes behind. With a limit of 100 and
	// 90 bytes received, a chunk of 10 passes and one of 11 is refused. A negative limit turns the
	// check off.
	if (_request.body_size_limit >= 0 && total > _request.body_size_limit) {
		_write_failure = HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED;
		return 0;
	}
	if (!_request.download_path.empty()) {
		// Opened at the first chunk, since "wb" truncates: a request that fails before sending any
		// body leaves an existing file untouched.
		if (!_file) {
			_file = std::fopen(_request.download_path.c_str(), "wb");
			if (!_file) {
				_write_failure = HTTPRequest::RESULT_DOWNLOAD_FILE_CANT_OPEN;
				return 0;
			}
		}
		if (std::fwrite(p_data, 1, p_size, _file) != p_size) {
			_write_failure = HTTPRequest::RESULT_DOWNLOAD_FILE_WRITE_ERROR;
			return 0;
		}
	} else {
		_outcome.body.insert(_outcome.body.end(), p_data, p_data + p_size);
	}
	_downloaded.store(total, std::memory_order_relaxed);
	return p_size;
}

void HttpTransfer::_finish(int p_curl_code) {
	int result = result_of(p_curl_code);
	// For a body over the limit, on_body returns 0, libcurl reports CURLE_WRITE_ERROR, and the
	// stored failure replaces the generic connection error.
	if (p_curl_code == CURLE_WRITE_ERROR && _write_failure != 0) {
		result = _write_failure;
	}
	long code = 0;
	if (_curl) {
		curl_easy_getinfo(static_cast<CURL *>(_curl), CURLINFO_RESPONSE_CODE, &code);
	}
	if (result == HTTPRequest::RESULT_SUCCESS && !_request.download_path.empty() && !_file) {
		// An empty body still leaves the (empty) download file behind.
		_file = std::fopen(_request.download_path.c_str(), "wb");
		if (!_file) {
			result = HTTPRequest::RESULT_DOWNLOAD_FILE_CANT_OPEN;
		}
	}
	if (_file) {
		// Closing flushes buffered data, so a full disk may show up only here.
		if (std::fclose(_file) != 0 && result == HTTPRequest::RESULT_SUCCESS) {
			result = HTTPRequest::RESULT_DOWNLOAD_FILE_WRITE_ERROR;
		}
		_file = nullptr;
	}
	_outcome.result = result;
	// At the redirect limit the last redirect's status and headers are kept, though its body is
	// dropped below. Other failures report code 0 and no headers.
	if (result == HTTPRequest::RESULT_SUCCESS || result == HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED) {
		_outcome.response_code = int(code);
	} else {
		_outcome.response_code = 0;
		_outcome.headers.clear();
	}
	if (result != HTTPRequest::RESULT_SUCCESS) {
		_outcome.body.clear();
	}
	if (!_request.download_path.empty()) {
		_outcome.body.clear();
	}
	_release();
	// Must stay last: the release store pairs with the acquire load in is_done(), so a thread that
	// sees true also sees the completed outcome.
	_done.store(true, std::memory_order_release);
}

// Runs from _finish and again from the destructor; nulling each pointer makes the second run do
// nothing. The easy handle leaves the multi handle before either is cleaned up. An open file is
// found here only when a transfer was stopped midway.
void HttpTransfer::_release() {
	if (_multi && _curl) {
		curl_multi_remove_handle(static_cast<CURLM *>(_multi), static_cast<CURL *>(_curl));
	}
	if (_curl) {
		curl_easy_cleanup(static_cast<CURL *>(_curl));
		_curl = nullptr;
	}
	if (_multi) {
		curl_multi_cleanup(static_cast<CURLM *>(_multi));
		_multi = nullptr;
	}
	if (_header_list) {
		curl_slist_free_all(static_cast<curl_slist *>(_header_list));
		_header_list = nullptr;
	}
	if (_file) {
		std::fclose(_file);
		_file = nullptr;
	}
}

} // namespace standin
