/*
 * Runs HTTPRequest nodes against a local test server and checks result codes, headers, bodies,
 * downloaded files and when the completion signal comes. The fixture puts a node in the tree with
 * a callback that copies the signal's arguments into a shared record, and the tests step frames
 * until that record's count rises. A test that waits for more than one request must reset the
 * record in between, or the next wait returns at once on the old count. Routes are set before the
 * requests that use them.
 */
#include <godot_cpp/classes/http_request.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/tls_options.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/x509_certificate.hpp>
#include <standin/harness.hpp>
#include <standin/test_http_server.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace godot;
using namespace test_util;
using standin::TestHttpServer;

namespace {

// The codes start at -1 because 0 is a real result, RESULT_SUCCESS, and must not be mistaken for a
// signal that never came.
struct Completion {
	int count = 0;
	int result = -1;
	int response_code = -1;
	std::vector<std::string> headers;
	std::string body;
	bool on_main_thread = false;
	// Frame in which the signal came, counted by the test's stepping loop.
	int frame = -1;
};

class HttpRequestTest : public testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;
	TestHttpServer server;
	Completion done;
	int frame = 0;
	// Taken while the fixture is constructed, on the thread that also steps the tree, so the
	// callback can compare its own thread with it.
	std::thread::id main_thread = std::this_thread::get_id();

	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
		tree = std::make_unique<standin::TestTree>();
		// A fatal failure here makes the test framework skip the test body, so no test runs
		// without a server.
		ASSERT_TRUE(server.start());
	}
	// The tree goes first, while the server and the record that the callbacks write to still
	// exist.
	void TearDown() override {
		tree.reset();
		server.stop();
	}

	// Makes the server's own certificate the trusted chain for a client. The load is checked with
	// EXPECT because ASSERT can't be used in a function that returns a value.
	Ref<TLSOptions> trusting_server() const {
		Ref<X509Certificate> cert;
		cert.instantiate();
		EXPECT_EQ(cert->load_from_string(String::utf8(server.certificate_pem().c_str())), OK);
		return TLSOptions::client(cert);
	}

	// Returns a node that is already in the tree, which request() needs, with its signal
	// connected. Pass false to leave the TLS options at their default, so that a test can choose
	// them itself. The caller may queue the node for deletion or leave it to the tree.
	HTTPRequest *make_request(bool p_trusting = true) {
		HTTPRequest *http = memnew(HTTPRequest);
		if (p_trusting) {
			http->set_tls_options(trusting_server());
		}
		tree->add(http);
		auto custom = std::make_shared<_standin_CallableCustom>();
		custom->name = "on_completed";
		// Expects exactly four arguments: result, response code, headers and body. With another
		// number the call is marked as failed and the count stays put, so a wait would run out
		// instead of reading arguments that aren't there. The lambda holds the fixture's pointer,
		// so it must not be called after the fixture is gone.
		custom->function = [this](const Variant **p_args, int p_count, bool &r_ok) -> Variant {
			r_ok = p_count == 4;
			if (!r_ok) {
				return Variant();
			}
			done.count++;
			done.result = int(*p_args[0]);
			done.response_code = int(*p_args[1]);
			PackedStringArray headers = *p_args[2];
			done.headers.clear();
			for (int64_t i = 0; i < headers.size(); i++) {
				done.headers.push_back(u8(headers[i]));
			}
			PackedByteArray body = *p_args[3];
			// Copied by length, so a zero byte inside the body doesn't end it early.
			done.body.assign(reinterpret_cast<const char *>(body.ptr()), size_t(body.size()));
			done.on_main_thread = std::this_thread::get_id() == main_thread;
			done.frame = frame;
			return Variant();
		};
		http->connect("request_completed", Callable(custom));
		return http;
	}

	// Steps frames until the completion arrives, at most about five seconds of wall time.
	bool wait_for_completion(double p_delta = 0.125) {
		for (int i = 0; i < 2500 && done.count == 0; i++) {
			// Raised before the step, so a signal that comes during the first step is recorded as
			// frame 1.
			frame++;
			tree->step(1, p_delta);
			if (done.count == 0) {
				// The pause gives the server real time to answer. It is unrelated to p_delta,
				// which is the process time that the nodes are told has passed.
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}
		return done.count > 0;
	}

	bool has_header(const std::string &p_line) const {
		return std::find(done.headers.begin(), done.headers.end(), p_line) != done.headers.end();
	}
};

TestHttpServer::Response answer(int p_status, const std::string &p_body) {
	TestHttpServer::Response r;
	r.status = p_status;
	r.body = p_body;
	return r;
}

// Reads the file as raw bytes. A file that can't be opened gives an empty string, not an error.
std::string file_text(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST_F(HttpRequestTest, HttpsGetCompletesOnTheMainThreadWithStatusHeadersAndBody) {
	TestHttpServer::Response r = answer(200, "{\"version_code\":202}");
	r.headers.push_back("Content-Type: application/json");
	// The route has no query, yet it answers a request that adds ?t=17, and the recorded target
	// keeps that query.
	server.set_route("/update/version.json", r);
	HTTPRequest *http = make_request();
	ASSERT_EQ(http->request(String::utf8((server.base_url() + "/update/version.json?t=17").c_str()), PackedStringArray({ "User-Agent: TovryGameClient/1.0" })), OK);
	EXPECT_EQ(done.count, 0) << "the signal never comes from inside request()";
	ASSERT_TRUE(wait_for_completion());
	EXPECT_EQ(done.count, 1);
	EXPECT_TRUE(done.on_main_thread);
	EXPECT_EQ(done.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(done.response_code, 200);
	EXPECT_EQ(done.body, "{\"version_code\":202}");
	EXPECT_TRUE(has_header("Content-Type: application/json"));
	// The JSON text is 20 bytes long, and the header, the body size and the downloaded count must
	// agree on it.
	EXPECT_TRUE(has_header("Content-Length: 20"));
	EXPECT_EQ(http->get_body_size(), 20);
	EXPECT_EQ(http->get_downloaded_bytes(), 20);

	std::vector<TestHttpServer::Received> seen = server.received();
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].method, "GET");
	EXPECT_EQ(seen[0].target, "/update/version.json?t=17");
	int agents = 0;
	for (const std::string &h : seen[0].headers) {
		// Searching backwards from position 0 can match only at the start, which makes this a
		// prefix test.
		if (h.rfind("User-Agent:", 0) == 0) {
			agents++;
			EXPECT_EQ(h, "User-Agent: TovryGameClient/1.0");
		}
	}
	EXPECT_EQ(agents, 1) << "the caller's User-Agent replaces the engine's";
	// Five more frames give a repeated signal the chance to show up.
	tree->step(5);
	EXPECT_EQ(done.count, 1) << "one signal per request";
}

TEST_F(HttpRequestTest, TrustDecidesTheHandshake) {
	server.set_route("/a", answer(200, "ok"));
	struct Case {
		const char *name;
		std::function<void(HTTPRequest *)> setup;
		int result;
	};
	const std::string pem_path = fresh_test_dir("http") + "/server.pem";
	// The temporary stream closes at the end of this statement, so the certificate is fully on
	// disk before a request reads it. The project setting takes a path, not the certificate text.
	std::ofstream(pem_path) << server.certificate_pem();
	std::vector<Case> cases = {
		{ "system store only", [](HTTPRequest *) {}, HTTPRequest::RESULT_TLS_HANDSHAKE_ERROR },
		{ "trusted chain", [&](HTTPRequest *h) { h->set_tls_options(trusting_server()); }, HTTPRequest::RESULT_SUCCESS },
		{ "unsafe client", [](HTTPRequest *h) { h->set_tls_options(TLSOptions::client_unsafe()); }, HTTPRequest::RESULT_SUCCESS },
		{ "certificate bundle setting", [&](HTTPRequest *) { ProjectSettings::get_singleton()->set_setting("network/tls/certificate_bundle_override", String::utf8(pem_path.c_str())); }, HTTPRequest::RESULT_SUCCESS },
	};
	for (const Case &c : cases) {
		done = Completion();
		HTTPRequest *http = make_request(false);
		// Runs after the node has entered the tree but before the request, so each case decides
		// the trust for its own handshake.
		c.setup(http);
		ASSERT_EQ(http->request(String::utf8((server.base_url() + "/a").c_str())), OK) << c.name;
		ASSERT_TRUE(wait_for_completion()) << c.name;
		EXPECT_EQ(done.result, c.result) << c.name;
		// A failed handshake never gets as far as an HTTP answer, so the code stays 0 and the body
		// empty.
		EXPECT_EQ(done.response_code, c.result == 0 ? 200 : 0) << c.name;
		EXPECT_EQ(done.body, c.result == 0 ? "ok" : "") << c.name;
		http->queue_free();
		// The setting belongs to the whole process, not to the node, so it is reset after every
		// case to keep it out of the next one.
		ProjectSettings::get_singleton()->set_setting("network/tls/certificate_bundle_override", String());
	}
}

TEST_F(HttpRequestTest, FailuresEndWithTheEngineResultCodes) {
	TestHttpServer::Response truncated = answer(200, std::string(5000, 'x'));
	truncated.mode = TestHttpServer::Response::TRUNCATED;
	// Both cut answers have a 5000-byte body, ended at 1200 bytes here and held at 100 in the
	// stalled one. The first must end as a connection error, the second only by its timeout.
	truncated.cut_at = 1200;
	TestHttpServer::Response dropped;
	dropped.mode = TestHttpServer::Response::DROP;
	TestHttpServer::Response stalled = answer(200, std::string(5000, 'x'));
	stalled.mode = TestHttpServer::Response::STALL;
	stalled.cut_at = 100;
	server.set_route("/truncated", truncated);
	server.set_route("/dropped", dropped);
	server.set_route("/stalled", stalled);

	// Starting and stopping a server yields an address that was valid a moment ago and now has no
	// listener.
	TestHttpServer closed;
	ASSERT_TRUE(closed.start());
	const std::string closed_url = closed.base_url() + "/x";
	closed.stop();

	struct Case {
		std::string url;
		double timeout;
		int result;
		int response_code;
	};
	// A 404 is a complete exchange, so it counts as a success with its status. The truncated and
	// stalled answers were built with status 200, yet the signal reports 0 because the transfer
	// failed. A timeout of 0 means no limit.
	std::vector<Case> cases = {
		{ server.base_url() + "/missing", 0.0, HTTPRequest::RESULT_SUCCESS, 404 },
		{ server.base_url() + "/truncated", 0.0, HTTPRequest::RESULT_CONNECTION_ERROR, 0 },
		{ server.base_url() + "/dropped", 0.0, HTTPRequest::RESULT_CONNECTION_ERROR, 0 },
		{ server.base_url() + "/stalled", 0.5, HTTPRequest::RESULT_TIMEOUT, 0 },
		{ closed_url, 0.0, HTTPRequest::RESULT_CANT_CONNECT, 0 },
	};
	for (const Case &c : cases) {
		done = Completion();
		// Counting restarts for each request because the timeout case checks the exact frame.
		frame = 0;
		HTTPRequest *http = make_request();
		http->set_timeout(c.timeout);
		ASSERT_EQ(http->request(String::utf8(c.url.c_str())), OK) << c.url;
		ASSERT_TRUE(wait_for_completion()) << c.url;
		EXPECT_EQ(done.result, c.result) << c.url;
		EXPECT_EQ(done.response_code, c.response_code) << c.url;
		if (c.result == HTTPRequest::RESULT_TIMEOUT) {
			// Counted in process time, as the engine's timer: 0.5 s has passed after four frames of 0.125 s,
			// and the time left drops below zero in the fifth.
			EXPECT_EQ(done.frame, 5) << c.url;
		}
		http->queue_free();
	}
}

TEST_F(HttpRequestTest, ThreadedDownloadCountsBytesAndWritesTheFile) {
	TestHttpServer::Response slow = answer(200, std::string(256 * 1024, 'p'));
	for (size_t i = 0; i < slow.body.size(); i++) {
		// Steps of 7 through 26 letters give a, h, o, v, c and so on. A piece of 16384 bytes
		// leaves a remainder of 4 when divided by 26, so neighbouring pieces differ and a swap of
		// two would show in the file.
		slow.body[i] = char('a' + (i * 7) % 26);
	}
	slow.piece = 16 * 1024;
	// Sixteen pieces with 15 ms between them stretch the transfer over some 225 ms, long enough
	// for the loop below to see the count grow.
	slow.piece_pause_ms = 15;
	server.set_route("/patch.pck", slow);
	const std::string dir = fresh_test_dir("http");
	standin::set_user_root(dir);

	HTTPRequest *http = make_request();
	http->set_use_threads(true);
	http->set_download_file("user://patch_temp.pck");
	// Before an answer has arrived the size is unknown, which is reported as -1.
	EXPECT_EQ(http->get_body_size(), -1);
	ASSERT_EQ(http->request(String::utf8((server.base_url() + "/patch.pck").c_str())), OK);
	std::vector<int32_t> seen;
	int32_t size_seen = -1;
	// Steps by hand instead of calling wait_for_completion, because progress has to be sampled
	// between frames.
	for (int i = 0; i < 2500 && done.count == 0; i++) {
		tree->step(1);
		int32_t bytes = http->get_downloaded_bytes();
		// Keeps only changed counts, and only those read before the signal, so the final total
		// can't pass for progress. The size is taken at the same moments and thus shows what was
		// known during the transfer.
		if (done.count == 0 && (seen.empty() || seen.back() != bytes)) {
			seen.push_back(bytes);
			size_seen = http->get_body_size();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ASSERT_EQ(done.count, 1);
	EXPECT_TRUE(done.on_main_thread);
	EXPECT_EQ(done.result, HTTPRequest::RESULT_SUCCESS);
	EXPECT_EQ(done.body, "") << "with a download file the body goes to the file";
	EXPECT_GE(seen.size(), 4u) << "the count grows while the transfer runs";
	EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
	EXPECT_EQ(size_seen, int32_t(slow.body.size()));
	EXPECT_EQ(http->get_downloaded_bytes(), int32_t(slow.body.size()));
	EXPECT_EQ(file_text(dir + "/patch_temp.pck"), slow.body);
}

TEST_F(HttpRequestTest, RedirectsAreFollowedUpToTheLimitToEitherSchemeAndTheNextOneEndsTheRequest) {
	// This second server speaks plain http, unlike the fixture's, and lives through all the cases.
	TestHttpServer plain(false);
	ASSERT_TRUE(plain.start());
	const auto redirect = [](int p_status, const std::string &p_to) {
		TestHttpServer::Response r = answer(p_status, "moved");
		r.headers.push_back("Location: " + p_to);
		return r;
	};
	// Five answers in a row, by every redirect status, one of them a path on the same host.
	server.set_route("/a", redirect(302, server.base_url() + "/b"));
	// A location without scheme and host is resolved against the server that sent it.
	server.set_route("/b", redirect(307, "/c"));
	server.set_route("/c", redirect(308, server.base_url() + "/d"));
	server.set_route("/d", redirect(303, server.base_url() + "/e"));
	server.set_route("/e", answer(200, "arrived"));
	server.set_route("/to-plain", redirect(301, plain.base_url() + "/e"));
	plain.set_route("/e", answer(200, "arrived in the clear"));

	struct Case {
		const char *path;
		int max_redirects;
		int result;
		int response_code;
		const char *location; // of the answer that ended the request; "" when it was followed
		const char *file; // the download file afterwards; nullptr when none was written
		// A running total, not a count per case: the last row still expects 1 because its request
		// must add no connection.
		int plain_connections;
	};
	const std::string dir = fresh_test_dir("http");
	standin::set_user_root(dir);
	// The chain from /a to /e takes four redirects. A limit of 4 therefore arrives, while a limit
	// of 3 stops at the fourth redirect, the 303 from /d that points to /e. A limit of 1 stops at
	// the 307 from /b, and -1 sets no limit.
	const Case cases[] = {
		{ "/a", 8, HTTPRequest::RESULT_SUCCESS, 200, "", "arrived", 0 },
		{ "/a", -1, HTTPRequest::RESULT_SUCCESS, 200, "", "arrived", 0 },
		{ "/a", 4, HTTPRequest::RESULT_SUCCESS, 200, "", "arrived", 0 },
		{ "/a", 3, HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED, 303, "/e", nullptr, 0 },
		{ "/a", 1, HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED, 307, "/c", nullptr, 0 },
		{ "/a", 0, HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED, 302, "/b", nullptr, 0 },
		// The engine itself goes from https to plain http; only a limit of 0 keeps it from doing so.
		{ "/to-plain", 8, HTTPRequest::RESULT_SUCCESS, 200, "", "arrived in the clear", 1 },
		{ "/to-plain", 0, HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED, 301, "/e", nullptr, 1 },
	};
	for (const Case &c : cases) {
		const std::string label = std::string(c.path) + " with a limit of " + std::to_string(c.max_redirects);
		done = Completion();
		// A file left by an earlier case would make the existence check below pass or fail for the
		// wrong reason.
		std::filesystem::remove(dir + "/download.bin");
		HTTPRequest *http = make_request();
		http->set_max_redirects(c.max_redirects);
		http->set_download_file("user://download.bin");
		ASSERT_EQ(http->request(String::utf8((server.base_url() + c.path).c_str())), OK) << label;
		ASSERT_TRUE(wait_for_completion()) << label;
		EXPECT_EQ(done.result, c.result) << label;
		EXPECT_EQ(done.response_code, c.response_code) << label;
		EXPECT_EQ(done.body, "") << label;
		if (*c.location) {
			const auto location = std::find_if(done.headers.begin(), done.headers.end(), [](const std::string &h) { return h.rfind("Location: ", 0) == 0; });
			ASSERT_NE(location, done.headers.end()) << label;
			// Compares only the end of the header, since the server's address comes before the
			// path. The length is tested first because the subtraction is unsigned and would wrap
			// on a shorter header.
			EXPECT_TRUE(location->size() >= std::strlen(c.location) && location->compare(location->size() - std::strlen(c.location), std::string::npos, c.location) == 0) << label << ": " << *location;
		}
		EXPECT_EQ(std::filesystem::exists(dir + "/download.bin"), c.file != nullptr) << label;
		if (c.file) {
			EXPECT_EQ(file_text(dir + "/download.bin"), c.file) << label;
		}
		EXPECT_EQ(plain.connections(), c.plain_connections) << label;
		http->queue_free();
	}
}

TEST_F(HttpRequestTest, RefusedRequestsReturnAnErrorAndNeverSignal) {
	// The lambda is called on the spot to build the answer: four pieces of 1000 bytes with 40 ms
	// pauses, slow enough for the node to be still busy when the second request is made.
	server.set_route("/slow", [] {
		TestHttpServer::Response r = answer(200, std::string(4000, 'z'));
		r.piece = 1000;
		r.piece_pause_ms = 40;
		return r;
	}());
	// Never added to the tree, so request() refuses to start and the test has to free the node
	// itself.
	HTTPRequest *outside = memnew(HTTPRequest);
	standin::Captured out = capture([&] { EXPECT_EQ(outside->request("https://127.0.0.1/"), ERR_UNCONFIGURED); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	memdelete(outside);

	HTTPRequest *http = make_request();
	// An unsupported scheme, no host at all, no scheme, and a path with an empty host: each is
	// refused at once, and the node stays free for the valid request below.
	for (const char *url : { "ftp://127.0.0.1/x", "https://", "127.0.0.1/x", "http:///path" }) {
		out = capture([&] { EXPECT_EQ(http->request(url), ERR_INVALID_PARAMETER) << url; });
		EXPECT_TRUE(contains(out.err, "Error parsing URL")) << out.err;
	}
	ASSERT_EQ(http->request(String::utf8((server.base_url() + "/slow").c_str())), OK);
	// The refused call must leave the running one alone, which the single signal and the full 4000
	// bytes below confirm.
	out = capture([&] { EXPECT_EQ(http->request(String::utf8((server.base_url() + "/slow").c_str())), ERR_BUSY); });
	EXPECT_TRUE(contains(out.err, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.")) << out.err;
	ASSERT_TRUE(wait_for_completion());
	EXPECT_EQ(done.count, 1);
	EXPECT_EQ(done.body, std::string(4000, 'z'));

	// A cancelled request says nothing, even when its transfer had already ended.
	done = Completion();
	ASSERT_EQ(http->request(String::utf8((server.base_url() + "/slow").c_str())), OK);
	tree->step(1);
	http->cancel_request();
	// Fifty rounds of 4 ms make at least 200 ms, more than the three 40 ms pauses of the answer,
	// so a transfer that went on after the cancel would have had time to signal.
	for (int i = 0; i < 50; i++) {
		tree->step(1);
		std::this_thread::sleep_for(std::chrono::milliseconds(4));
	}
	EXPECT_EQ(done.count, 0);
	EXPECT_EQ(http->request(String::utf8((server.base_url() + "/slow").c_str())), OK) << "free for a new request";
	http->queue_free();
	// The step lets the queued deletion run while the last request is still open.
	tree->step(1);
}

} // namespace
