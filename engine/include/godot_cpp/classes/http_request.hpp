#pragma once

#include <godot_cpp/classes/http_client.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

#include <memory>

namespace standin {
class HttpTransfer;
}

namespace godot {

class TLSOptions;

// An HTTP or HTTPS request as a node. The transfer itself is libcurl's: polled in the node's internal
// processing, or on a worker thread with use_threads. Either way "request_completed" is emitted on the
// main thread, at the deferred-call flush after the transfer ended.
class HTTPRequest : public Node {
	GDCLASS(HTTPRequest, Node)

public:
	enum Result {
		RESULT_SUCCESS,
		RESULT_CHUNKED_BODY_SIZE_MISMATCH,
		RESULT_CANT_CONNECT,
		RESULT_CANT_RESOLVE,
		RESULT_CONNECTION_ERROR,
		RESULT_TLS_HANDSHAKE_ERROR,
		RESULT_NO_RESPONSE,
		RESULT_BODY_SIZE_LIMIT_EXCEEDED,
		RESULT_BODY_DECOMPRESS_FAILED,
		RESULT_REQUEST_FAILED,
		RESULT_DOWNLOAD_FILE_CANT_OPEN,
		RESULT_DOWNLOAD_FILE_WRITE_ERROR,
		RESULT_REDIRECT_LIMIT_REACHED,
		RESULT_TIMEOUT,
	};

private:
	bool _use_threads = false;
	bool _accept_gzip = true;
	int32_t _body_size_limit = -1;
	int32_t _download_chunk_size = 65536;
	int32_t _max_redirects = 8;
	double _timeout = 0.0;
	String _download_file;
	Ref<TLSOptions> _tls_options;

	std::shared_ptr<standin::HttpTransfer> _transfer;
	// From request() until its completion is emitted or the request is cancelled.
	bool _requesting = false;
	// Counts requests and cancellations, so a stale queued completion knows to stay silent.
	uint64_t _serial = 0;
	int64_t _downloaded_bytes = 0;
	int64_t _body_size = -1;
	// Process time left before the request times out.
	double _time_left = 0.0;

	void _finish_transfer();
	void _queue_completion(int p_result, int p_response_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	HTTPRequest();
	~HTTPRequest() override;

	Error request(const String &p_url, const PackedStringArray &p_custom_headers = PackedStringArray(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const String &p_request_data = String());
	Error request_raw(const String &p_url, const PackedStringArray &p_custom_headers = PackedStringArray(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const PackedByteArray &p_request_data_raw = PackedByteArray());
	void cancel_request();
	HTTPClient::Status get_http_client_status() const;

	void set_use_threads(bool p_enable);
	bool is_using_threads() const { return _use_threads; }
	void set_accept_gzip(bool p_enable) { _accept_gzip = p_enable; }
	bool is_accepting_gzip() const { return _accept_gzip; }
	void set_body_size_limit(int32_t p_bytes);
	int32_t get_body_size_limit() const { return _body_size_limit; }
	void set_max_redirects(int32_t p_amount) { _max_redirects = p_amount; }
	int32_t get_max_redirects() const { return _max_redirects; }
	void set_download_file(const String &p_path);
	String get_download_file() const { return _download_file; }
	void set_download_chunk_size(int32_t p_chunk_size);
	int32_t get_download_chunk_size() const { return _download_chunk_size; }
	void set_timeout(double p_timeout);
	double get_timeout() { return _timeout; }
	void set_tls_options(const Ref<TLSOptions> &p_client_options);

	int32_t get_downloaded_bytes() const;
	int32_t get_body_size() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::HTTPRequest::Result);
