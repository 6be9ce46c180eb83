/*
 * Serves canned responses over HTTP or HTTPS on the loopback address and records the requests it
 * receives. start() binds a port and launches an accept thread, which gives every accepted
 * connection a thread of its own; that thread reads one request, looks up its path among the
 * routes, answers in the route's mode and closes. One mutex guards the routes, the records and the
 * connection lists, while the stopping flag and its condition variable end waits early. stop()
 * wakes and joins all threads before it returns, and the destructor calls it.
 */
#include <standin/test_http_server.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

namespace standin {

// Owns the context, which the connection threads borrow; it must stay alive until they have been
// joined.
struct TestHttpServer::Tls {
	SSL_CTX *ctx = nullptr;
	~Tls() {
		if (ctx) {
			SSL_CTX_free(ctx);
		}
	}
};

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, valid from an hour ago for a day.
bool make_certificate(SSL_CTX *p_ctx, std::string &r_pem) {
	EVP_PKEY *key = EVP_EC_gen("P-256");
	X509 *cert = X509_new();
	bool ok = key && cert;
	if (ok) {
		// Version numbers count from zero in the certificate, so 2 means X.509 v3, which
		// extensions require.
		X509_set_version(cert, 2);
		// Masked to 31 bits so that the serial stays non-negative whatever the width of long.
		ASN1_INTEGER_set(X509_get_serialNumber(cert), long(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
		X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
		X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
		X509_set_pubkey(cert, key);
		X509_NAME *name = X509_get_subject_name(cert);
		X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
		// Issuer and subject are the same name, and the certificate is signed below with its own
		// key: that makes it self-signed.
		X509_set_issuer_name(cert, name);
		X509V3_CTX v3;
		X509V3_set_ctx_nodb(&v3);
		X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
		// Clients match the host against the alternative names, so both the address and localhost
		// are listed. CA:TRUE lets the certificate serve as its own trust root.
		for (const auto &[nid, value] : { std::pair<int, const char *>{ NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost" }, { NID_basic_constraints, "critical,CA:TRUE" } }) {
			X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
			ok = ok && ext && X509_add_ext(cert, ext, -1) == 1;
			// X509_add_ext stores a copy, so this one is freed in either case; freeing null does
			// nothing.
			X509_EXTENSION_free(ext);
		}
		ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
		ok = ok && SSL_CTX_use_certificate(p_ctx, cert) == 1 && SSL_CTX_use_PrivateKey(p_ctx, key) == 1;
	}
	if (ok) {
		BIO *bio = BIO_new(BIO_s_mem());
		PEM_write_bio_X509(bio, cert);
		char *data = nullptr;
		long len = BIO_get_mem_data(bio, &data);
		// The data pointer refers to memory inside the BIO, so the text is copied before the BIO
		// is freed.
		r_pem.assign(data, size_t(len));
		BIO_free(bio);
	}
	X509_free(cert);
	EVP_PKEY_free(key);
	return ok;
}

// Gives plain and TLS connections the same read and write calls, choosing by whether an SSL object
// is present. It owns neither the descriptor nor the SSL object; _serve() releases both.
class Channel {
	int _fd;
	SSL *_ssl;

public:
	Channel(int p_fd, SSL *p_ssl)
			: _fd(p_fd), _ssl(p_ssl) {}
	int read(char *p_buf, int p_len) {
		return _ssl ? SSL_read(_ssl, p_buf, p_len) : int(::recv(_fd, p_buf, size_t(p_len), 0));
	}
	// Repeats until everything is sent, since send may take only part of the data; false means the
	// peer is gone or the write failed.
	bool write(const char *p_data, size_t p_len) {
		while (p_len > 0) {
			int n = _ssl ? SSL_write(_ssl, p_data, int(p_len)) : int(::send(_fd, p_data, p_len, MSG_NOSIGNAL));
			if (n <= 0) {
				return false;
			}
			p_data += n;
			p_len -= size_t(n);
		}
		return true;
	}
	bool write(const std::string &p_text) { return write(p_text.data(), p_text.size()); }
};

const char *reason(int p_status) {
	switch (p_status) {
		case 200:
			return "OK";
		case 301:
			return "Moved Permanently";
		case 302:
			return "Found";
		case 303:
			return "See Other";
		case 307:
			return "Temporary Redirect";
		case 308:
			return "Permanent Redirect";
		case 404:
			return "Not Found";
		case 500:
			return "Internal Server Error";
		default:
			return "Status";
	}
}

} // namespace

TestHttpServer::TestHttpServer(bool p_tls)
		: _tls(p_tls) {}

TestHttpServer::~TestHttpServer() {
	stop();
}

// On failure no thread is running and no listening socket is left open. Ignoring SIGPIPE applies
// to the whole process and stays in force after stop(); it also covers SSL_write, which has no
// per-call flag like MSG_NOSIGNAL.
bool TestHttpServer::start() {
	// A peer that hangs up must not end the test process, as in the engine.
	std::signal(SIGPIPE, SIG_IGN);
	if (_tls) {
		_ctx = std::make_unique<Tls>();
		_ctx->ctx = SSL_CTX_new(TLS_server_method());
		if (!_ctx->ctx || !make_certificate(_ctx->ctx, _certificate_pem)) {
			return false;
		}
	}
	_listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
	if (_listen_fd < 0) {
		return false;
	}
	int yes = 1;
	setsockopt(_listen_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
	sockaddr_in addr{};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	// Port 0 lets the system pick a free port; getsockname then reads back the number that
	// base_url() reports.
	addr.sin_port = 0;
	socklen_t len = sizeof(addr);
	if (::bind(_listen_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(_listen_fd, 16) != 0 || ::getsockname(_listen_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
		::close(_listen_fd);
		_listen_fd = -1;
		return false;
	}
	_port = ntohs(addr.sin_port);
	// Cleared before the thread starts, or the accept loop could end at once after an earlier
	// stop().
	_stopping = false;
	_acceptor = std::thread([this] { _accept_loop(); });
	return true;
}

void TestHttpServer::stop() {
	if (_listen_fd < 0 && !_acceptor.joinable()) {
		return;
	}
	// The flag is set before the mutex is taken. A connection thread that has just seen it false
	// holds the mutex until it is truly waiting, so the notify below cannot slip in between and be
	// missed.
	_stopping = true;
	{
		std::lock_guard<std::mutex> lock(_mutex);
		// Shutting down a socket wakes a thread blocked reading or writing on it. The descriptors
		// are left for _serve() to close.
		for (int fd : _connection_fds) {
			::shutdown(fd, SHUT_RDWR);
		}
	}
	_stop_signal.notify_all();
	if (_acceptor.joinable()) {
		// The accept thread is joined first, so no connection can be added after the list is taken
		// over below.
		_acceptor.join();
	}
	std::vector<std::thread> connections;
	{
		std::lock_guard<std::mutex> lock(_mutex);
		// Moved out so that the joins happen without the mutex; a finishing _serve() needs it, and
		// joining while holding it would deadlock.
		connections.swap(_connections);
	}
	for (std::thread &t : connections) {
		t.join();
	}
	if (_listen_fd >= 0) {
		::close(_listen_fd);
		_listen_fd = -1;
	}
}

std::string TestHttpServer::base_url() const {
	return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

void TestHttpServer::set_route(const std::string &p_path, const Response &p_response) {
	std::lock_guard<std::mutex> lock(_mutex);
	_routes[p_path] = p_response;
}

std::vector<TestHttpServer::Received> TestHttpServer::received() const {
	std::lock_guard<std::mutex> lock(_mutex);
	return _received;
}

int TestHttpServer::connections() const {
	std::lock_guard<std::mutex> lock(_mutex);
	// Counts accepted sockets, including those whose handshake or request later fails, so it can
	// exceed the number of received requests.
	return _accepted;
}

void TestHttpServer::_accept_loop() {
	while (!_stopping) {
		pollfd pfd{ _listen_fd, POLLIN, 0 };
		// The 50 ms limit bounds how long the loop can sleep before it looks at the stopping flag
		// again.
		if (::poll(&pfd, 1, 50) <= 0) {
			continue;
		}
		int fd = ::accept(_listen_fd, nullptr, nullptr);
		if (fd < 0) {
			continue;
		}
		// Held from the flag test until the connection is listed: either stop() finds the
		// descriptor and shuts it down, or this loop sees the flag and closes it.
		std::lock_guard<std::mutex> lock(_mutex);
		if (_stopping) {
			::close(fd);
			break;
		}
		_accepted++;
		_connection_fds.push_back(fd);
		_connections.emplace_back([this, fd] { _serve(fd); });
	}
}

void TestHttpServer::_serve(int p_fd) {
	SSL *ssl = nullptr;
	bool ok = true;
	if (_tls) {
		ssl = SSL_new(_ctx->ctx);
		ok = ssl && SSL_set_fd(ssl, p_fd) == 1 && SSL_accept(ssl) == 1;
	}
	Channel channel(p_fd, ssl);

	std::string head;
	char buf[4096];
	// The blank line that ends the headers may arrive split over several reads, so the search runs
	// on all the text gathered so far. Bytes after it, such as a request body, are not recorded.
	while (ok && head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
		int n = channel.read(buf, sizeof(buf));
		if (n <= 0) {
			ok = false;
			break;
		}
		head.append(buf, size_t(n));
	}

	Received received;
	Response response;
	response.status = 404;
	response.body = "not found";
	if (ok) {
		size_t line_end = head.find("\r\n");
		std::string line = head.substr(0, line_end);
		size_t sp1 = line.find(' ');
		size_t sp2 = line.find(' ', sp1 + 1);
		// For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives the method GET, the
		// target /a?x=1 and, further down, the route path /a.
		received.method = line.substr(0, sp1);
		received.target = sp1 == std::string::npos ? std::string() : line.substr(sp1 + 1, sp2 - sp1 - 1);
		size_t pos = line_end + 2;
		size_t head_end = head.find("\r\n\r\n");
		while (pos < head_end) {
			size_t next = head.find("\r\n", pos);
			received.headers.push_back(head.substr(pos, next - pos));
			pos = next + 2;
		}
		std::string path = received.target.substr(0, received.target.find('?'));
		std::lock_guard<std::mutex> lock(_mutex);
		// Recorded before the answer goes out, so a client that has its response will find the
		// request in received().
		_received.push_back(received);
		auto it = _routes.find(path);
		if (it != _routes.end()) {
			// A copy, so the body can be sent without the mutex and set_route() may replace the
			// route meanwhile.
			response = it->second;
		}
	}

	// In DROP mode the request is recorded but the connection closes without a byte of response.
	if (ok && response.mode != Response::DROP) {
		std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\nConnection: close\r\n";
		if (response.mode != Response::NO_LENGTH) {
			// States the full body size even when less will be sent. With a body of 100 and cut_at
			// of 40, a TRUNCATED response promises 100 bytes and hangs up after 40.
			out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
		}
		for (const std::string &h : response.headers) {
			out += h + "\r\n";
		}
		out += "\r\n";
		ok = channel.write(out);
		size_t send_len = response.body.size();
		if (response.mode == Response::TRUNCATED || response.mode == Response::STALL) {
			send_len = std::min(response.cut_at, send_len);
		}
		// Without a piece size the body goes out in one write. A body of 10 with pieces of 4 is
		// sent as 4, 4 and 2, with a pause after the first two only.
		size_t piece = response.piece > 0 ? response.piece : send_len;
		for (size_t sent = 0; ok && sent < send_len && !_stopping; sent += piece) {
			ok = channel.write(response.body.data() + sent, std::min(piece, send_len - sent));
			if (response.piece_pause_ms > 0 && sent + piece < send_len) {
				std::unique_lock<std::mutex> lock(_mutex);
				// The wait releases the mutex while it sleeps and ends early when the server
				// stops.
				_stop_signal.wait_for(lock, std::chrono::milliseconds(response.piece_pause_ms), [this] { return _stopping.load(); });
			}
		}
		if (ok && response.mode == Response::STALL) {
			std::unique_lock<std::mutex> lock(_mutex);
			// Keeps the connection open and silent until stop() is called.
			_stop_signal.wait(lock, [this] { return _stopping.load(); });
		}
		// A clean TLS close tells a length-less body has ended; a truncated one just hangs up.
		if (ok && ssl && (response.mode == Response::COMPLETE || response.mode == Response::NO_LENGTH)) {
			SSL_shutdown(ssl);
		}
	}
	if (ssl) {
		SSL_free(ssl);
	}
	{
		// Removing the descriptor and closing it happen under one lock. Otherwise stop() could
		// shut down a number that the system had already given to another socket.
		std::lock_guard<std::mutex> lock(_mutex);
		for (size_t i = 0; i < _connection_fds.size(); i++) {
			if (_connection_fds[i] == p_fd) {
				_connection_fds.erase(_connection_fds.begin() + long(i));
				break;
			}
		}
		::close(p_fd);
	}
}

} // namespace standin
