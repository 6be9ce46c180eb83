#pragma once

// One HTTP(S) transfer on libcurl's multi interface, as HTTPRequest needs it. poll() never blocks longer
// than asked, so the owner chooses the thread: the node's internal processing, or a worker of its own.
// While a worker runs, only the byte counts and the status are read from other threads.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace standin {

struct HttpTransferRequest {
	std::string url;
	std::vector<std::string> headers;
	int method = 0; // HTTPClient::Method
	std::string body;
	// Absolute path the body is written to; empty keeps it in memory.
	std::string download_path;
	bool accept_gzip = true;
	int max_redirects = 8;
	int64_t body_size_limit = -1;
	// PEM certificates to trust instead of the system store; empty uses the system store.
	std::string trusted_pem;
	bool verify_peer = true;
};

struct HttpTransferOutcome {
	int result = 0; // HTTPRequest::Result
	int response_code = 0;
	std::vector<std::string> headers;
	std::vector<uint8_t> body;
};

class HttpTransfer {
public:
	explicit HttpTransfer(const HttpTransferRequest &p_request);
	~HttpTransfer();
	HttpTransfer(const HttpTransfer &) = delete;
	HttpTransfer &operator=(const HttpTransfer &) = delete;

	// False when libcurl could not take the request; the transfer is then already done.
	bool start();
	// Advances the transfer, waiting at most p_wait_ms for network activity. True once it has ended.
	bool poll(int p_wait_ms);
	// Polls on a worker thread until the transfer ends or stop() is called.
	void start_worker();
	// Cancels a running transfer and joins its worker.
	void stop();

	bool is_done() const { return _done.load(std::memory_order_acquire); }
	int64_t downloaded_bytes() const { return _downloaded.load(std::memory_order_relaxed); }
	int64_t body_size() const { return _body_size.load(std::memory_order_relaxed); }
	// HTTPClient::Status of the connection as far as it is known.
	int client_status() const;
	// Valid once is_done(); the worker, if any, has been joined.
	HttpTransferOutcome take_outcome();

	// Used by libcurl's callbacks.
	size_t on_header(const char *p_data, size_t p_size);
	size_t on_body(const char *p_data, size_t p_size);

private:
	HttpTransferRequest _request;
	void *_curl = nullptr;
	void *_multi = nullptr;
	void *_header_list = nullptr;
	std::FILE *_file = nullptr;
	// A body write error of our own, so that CURLE_WRITE_ERROR maps to the right result.
	int _write_failure = 0;
	int64_t _content_length = -1;
	HttpTransferOutcome _outcome;
	std::atomic<bool> _done{ false };
	std::atomic<bool> _cancel{ false };
	std::atomic<bool> _got_headers{ false };
	std::atomic<int64_t> _downloaded{ 0 };
	std::atomic<int64_t> _body_size{ -1 };
	std::thread _worker;

	void _finish(int p_curl_code);
	void _release();
};

} // namespace standin
