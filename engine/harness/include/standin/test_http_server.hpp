#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of the engine's HTTPRequest and of the game's update
// service. With TLS it serves HTTPS under a throw-away self-signed certificate (P-256, for 127.0.0.1 and
// localhost) made when the server starts; tests trust it through TLSOptions or the certificate bundle
// setting. Each connection runs on its own thread; stop() ends them all, stalled ones included.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

class TestHttpServer {
public:
	struct Response {
		enum Mode {
			// Status, headers with Content-Length, the whole body.
			COMPLETE,
			// No Content-Length: the body ends when the connection closes.
			NO_LENGTH,
			// Content-Length of the whole body, only the first cut_at bytes, then the connection closes.
			TRUNCATED,
			// The connection closes after the request without any answer.
			DROP,
			// Content-Length of the whole body, the first cut_at bytes, then nothing until stop().
			STALL,
		};
		int status = 200;
		std::string body;
		std::vector<std::string> headers;
		Mode mode = COMPLETE;
		size_t cut_at = 0;
		// The body is sent in pieces of this size with a pause between them (0: all at once), so that a
		// client sees it grow.
		size_t piece = 0;
		int piece_pause_ms = 0;
	};

	struct Received {
		std::string method;
		// The request target as sent, with its query.
		std::string target;
		std::vector<std::string> headers;
	};

	explicit TestHttpServer(bool p_tls = true);
	~TestHttpServer();
	TestHttpServer(const TestHttpServer &) = delete;
	TestHttpServer &operator=(const TestHttpServer &) = delete;

	// Binds a free port on 127.0.0.1 and starts accepting. False when the socket or the certificate fails.
	bool start();
	void stop();

	int port() const { return _port; }
	// "https://127.0.0.1:<port>" (or "http://…" without TLS).
	std::string base_url() const;
	// The server's certificate in PEM form.
	std::string certificate_pem() const { return _certificate_pem; }

	// Answer for a path (the target without its query); an unknown path gets 404.
	void set_route(const std::string &p_path, const Response &p_response);
	std::vector<Received> received() const;
	// Connections accepted so far, also those that never sent a whole request.
	int connections() const;

	struct Tls;

private:
	bool _tls = true;
	int _listen_fd = -1;
	int _port = 0;
	std::string _certificate_pem;
	std::unique_ptr<Tls> _ctx;
	std::atomic<bool> _stopping{ false };
	std::thread _acceptor;
	mutable std::mutex _mutex;
	std::condition_variable _stop_signal;
	std::map<std::string, Response> _routes;
	std::vector<Received> _received;
	int _accepted = 0;
	std::vector<int> _connection_fds;
	std::vector<std::thread> _connections;

	void _accept_loop();
	void _serve(int p_fd);
};

} // namespace standin
