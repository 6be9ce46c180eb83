/*
 * Drives the update manager through whole runs against a local HTTPS server and a temporary user
 * folder, then checks its state, its dialog and toast, and the files it leaves. A test puts an
 * installed pack and record in place, sets the server's routes and adds a manager, which deals
 * with the local pack while entering the tree and asks the service only afterwards. The server
 * answers in wall time, so tests wait for a state with step_until instead of counting frames. User
 * folder, resource folder, certificate setting and quarantine counter are shared by the whole
 * process and have to be set before a manager is added.
 */
#include "systems/update_manager.h"

#include "test_support.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/hashing_context.hpp>
#include <godot_cpp/classes/http_request.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/pck_packer.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <standin/test_http_server.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

using namespace godot;
using standin::TestHttpServer;

namespace {

// Binary mode keeps the bytes exact for comparing. A file that can't be opened gives an empty
// string, so a missing pack compares unequal to a real one without a separate check.
std::string read_bytes(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Replaces the whole file and closes it at the end of the statement, so the manager can read it
// right after. The parent folder must exist already.
void write_bytes(const std::string &p_path, const std::string &p_bytes) {
	std::ofstream(p_path, std::ios::binary) << p_bytes;
}

// Gives the digest as 64 lower-case hex digits, the form the records carry, so the result can be
// put straight into a record or compared with one.
std::string sha256_hex(const std::string &p_bytes) {
	Ref<HashingContext> hash;
	hash.instantiate();
	hash->start(HashingContext::HASH_SHA256);
	PackedByteArray data;
	data.resize(int64_t(p_bytes.size()));
	std::copy(p_bytes.begin(), p_bytes.end(), data.ptrw());
	hash->update(data);
	return u8(hash->finish().hex_encode());
}

class UpdateManagerTest : public GameTest {
protected:
	// Speaks HTTPS as constructed here; the redirect test passes false to get a plain http server
	// beside it.
	TestHttpServer server;
	std::string user;
	std::string saved_user_root;
	// Belongs to the scene tree once added. Each add_manager overwrites the pointer, so loops free
	// the old manager first.
	UpdateManager *manager = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		user = temp_dir() + "/user";
		std::filesystem::create_directories(user);
		std::filesystem::create_directories(temp_dir() + "/res");
		std::filesystem::create_directories(temp_dir() + "/src/patch");
		// Kept because the user root is process-wide; TearDown hands it back to the tests that
		// follow.
		saved_user_root = standin::get_user_root();
		standin::set_user_root(user);
		use_res_dir(temp_dir() + "/res");
		// The counter is static and outlives a manager. Without the reset, the .stale numbers
		// expected below would depend on which tests ran before.
		UpdateManager::quarantine_counter = 0;
		// A value of "1" left in the environment would open the preview letter in every test.
		unsetenv("VELMO_SHOW_UPDATE");
		ASSERT_TRUE(server.start());
		const std::string pem = temp_dir() + "/server.pem";
		write_bytes(pem, server.certificate_pem());
		// The engine takes the trusted bundle as a file path, so the certificate is written out
		// first. Without this setting the HTTPS requests would have no reason to accept the test
		// server's certificate.
		ProjectSettings::get_singleton()->set_setting("network/tls/certificate_bundle_override", String::utf8(pem.c_str()));
	}
	void TearDown() override {
		// The base class cleans up first, while the server and the user root that the test worked
		// with are still in place.
		GameTest::TearDown();
		server.stop();
		unsetenv("VELMO_SHOW_UPDATE");
		standin::set_user_root(saved_user_root);
	}

	// A pack holding res://patch/notes.txt with p_text; returns its bytes.
	std::string make_pack(const std::string &p_path, const std::string &p_text) {
		// All packs are built from this one source file, overwritten at each call. That works
		// because flush has copied the contents into the pack before the next call; the last text
		// written stays behind.
		write_bytes(temp_dir() + "/src/patch/notes.txt", p_text);
		Ref<PCKPacker> packer;
		packer.instantiate();
		EXPECT_EQ(packer->pck_start(String::utf8(p_path.c_str())), OK);
		EXPECT_EQ(packer->add_file("res://patch/notes.txt", String::utf8((temp_dir() + "/src/patch/notes.txt").c_str())), OK);
		EXPECT_EQ(packer->flush(), OK);
		return read_bytes(p_path);
	}

	// Installs a record beside the pack. Only the code and digest vary: the version text stays
	// 0.2.1 even for code 200 or 205, so tests tell the cases apart by the code.
	void write_record(int p_code, const std::string &p_sha256) {
		write_bytes(user + "/installed_version.json", "{\n\t\"sha256\": \"" + p_sha256 + "\",\n\t\"updated_at\": \"2026-01-02 03:04:05\",\n\t\"version\": \"0.2.1\",\n\t\"version_code\": " + std::to_string(p_code) + "\n}");
	}

	void serve_record(const std::string &p_json) {
		TestHttpServer::Response r;
		r.body = p_json;
		// Setting a route again replaces its answer, which lets a loop serve a different record in
		// each case.
		server.set_route("/update/version.json", r);
	}

	// The size is fixed and not that of the pack served: 90177536 / 1048576 = 86, the "86 MB" the
	// letter shows. Packs of a few megabytes still install under it. p_extra lands just before the
	// closing brace, so it has to begin with a comma.
	std::string record_json(int p_code, const std::string &p_sha256, const std::string &p_extra = "") {
		return "{\"version\": \"0.2.2\", \"version_code\": " + std::to_string(p_code) + ", \"title\": \"湖边来信\", \"patch_url\": \"" + server.base_url() + "/update/patch.pck\", \"sha256\": \"" + p_sha256 + "\", \"size\": 90177536, \"changelog\": [\"一\", \"二\", \"三\"]" + p_extra + "}";
	}

	UpdateManager *add_manager(bool p_release = false) {
		// The build kind is set before the manager exists. Tests that wait for the check pass
		// true; those that look only at start-up or at the dialog leave it false.
		standin::set_debug_build(!p_release);
		manager = memnew(UpdateManager);
		manager->set_name("UpdateManager");
		manager->set_update_base_url(String::utf8(server.base_url().c_str()));
		manager->set_website_url("https://tovry.example/");
		// Entering the tree runs the start-up work, so the name and both addresses have to be set
		// before this line.
		scene_root()->add_child(manager);
		return manager;
	}

	// p_pack as the offered patch in 128 KiB pieces a tenth of a second apart, slow enough that its download
	// spans many frames even in a slow (sanitizer) build.
	void serve_pack_slowly(const std::string &p_pack, TestHttpServer::Response::Mode p_mode) {
		TestHttpServer::Response pack;
		pack.body = p_pack;
		pack.mode = p_mode;
		// At this pace a 3 MiB pack takes 24 pieces and about 2.4 seconds, long enough to watch
		// and still within the five seconds of step_until.
		pack.piece = 128 * 1024;
		pack.piece_pause_ms = 100;
		server.set_route("/update/patch.pck", pack);
	}

	// A released game that has found the offer and then had its update button pressed; false when no offer
	// came.
	bool press_update_when_offered() {
		add_manager(true);
		if (!step_until([&] { return manager->state == UpdateManager::STATE_UPDATE_AVAILABLE; })) {
			return false;
		}
		// Emitting the signal runs the connected handler before it returns, so callers can check
		// the new state on the next line without stepping a frame.
		manager->update_button->emit_signal("pressed");
		return true;
	}

	// Frames until p_done holds, at most about five seconds of wall time.
	template <class F>
	bool step_until(F p_done) {
		// 2500 rounds with a pause of 2 ms each make the five seconds, plus the time the frames
		// take. The condition is tested before each step, so one that already holds costs no
		// frame.
		for (int i = 0; i < 2500; i++) {
			if (p_done()) {
				return true;
			}
			tree_->step(1);
			// The pause gives the server's side time to answer; frames stepped back to back could
			// all pass before a byte arrives.
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		// The last step may have been the one that fulfilled the condition, so it is asked once
		// more.
		return p_done();
	}

	bool toast_shows(const char *p_text) const {
		// Both parts count: the right words in a hidden panel are no toast.
		return manager->toast_panel->is_visible() && u8(manager->toast_label->get_text()) == p_text;
	}

	// Every entry of the user folder with its bytes ("<folder>" for a folder).
	std::map<std::string, std::string> user_files() const {
		// Looks at one level only and doesn't list what a folder holds. The map is sorted by name,
		// so comparing two of them doesn't depend on the order in which the file system lists
		// entries.
		std::map<std::string, std::string> files;
		for (const auto &entry : std::filesystem::directory_iterator(user)) {
			files[entry.path().filename().string()] = entry.is_directory() ? "<folder>" : read_bytes(entry.path().string());
		}
		return files;
	}

	// p_files with long contents shown by their length and digest, so that a failure message stays short.
	static std::map<std::string, std::string> labelled(std::map<std::string, std::string> p_files) {
		// The map came in by value, so it can be rewritten in place without touching the caller's
		// copy. Both sides of a comparison have to be labelled, or a long entry would be compared
		// with its own label.
		for (auto &[name, bytes] : p_files) {
			if (bytes.size() > 48) {
				bytes = std::to_string(bytes.size()) + " bytes, SHA-256 " + sha256_hex(bytes).substr(0, 16);
			}
		}
		return p_files;
	}

	// Empties the user folder and starts as a new run of the game would: no packs loaded, no stale pack
	// numbered yet, the test server's certificate trusted.
	void fresh_run(const std::map<std::string, std::string> &p_files) {
		// Everything goes, including packs put aside and temporary files, so p_files is exactly
		// what the next manager finds. The previous manager has to be gone by then.
		std::filesystem::remove_all(user);
		std::filesystem::create_directories(user);
		for (const auto &[name, bytes] : p_files) {
			write_bytes(user + "/" + name, bytes);
		}
		standin::reset_process_state();
		// Set after the reset, so that the reset can't undo it.
		ProjectSettings::get_singleton()->set_setting("network/tls/certificate_bundle_override", String::utf8((temp_dir() + "/server.pem").c_str()));
		UpdateManager::quarantine_counter = 0;
	}

	// The same text that write_record puts on disk, but returned, for tests that describe the
	// whole user folder as a map.
	std::string record_text(int p_code, const std::string &p_sha256) const {
		return "{\n\t\"sha256\": \"" + p_sha256 + "\",\n\t\"updated_at\": \"2026-01-02 03:04:05\",\n\t\"version\": \"0.2.1\",\n\t\"version_code\": " + std::to_string(p_code) + "\n}";
	}

	// A released game that has asked the service and, when offered an update, pressed the button and
	// waited for the download to end.
	void run_the_update() {
		// The server's list of requests grows over all cases of a test, so the count before this
		// run is needed to recognize a new request.
		const size_t asked = server.received().size();
		add_manager(true);
		// The state alone would not do: it is still idle right after add_manager, which would look
		// like a finished check. A new request has to have been seen as well. A failed ASSERT here
		// leaves only this function, and the calling test goes on.
		ASSERT_TRUE(step_until([&] { return server.received().size() > asked && manager->state != UpdateManager::STATE_CHECKING; }));
		// A run without an offer, such as one whose record was redirected to http, skips the
		// download and is judged by the state it ended in.
		if (manager->state == UpdateManager::STATE_UPDATE_AVAILABLE) {
			manager->update_button->emit_signal("pressed");
			ASSERT_TRUE(step_until([&] { return manager->state != UpdateManager::STATE_DOWNLOADING; }));
		}
		tree_->step(2);
	}
};

// p_location is sent as given, so it may be a full address or just a path on the same host.
TestHttpServer::Response redirect_to(int p_status, const std::string &p_location) {
	TestHttpServer::Response r;
	r.status = p_status;
	r.body = "moved";
	r.headers.push_back("Location: " + p_location);
	return r;
}

// p_pack with the little-endian word at p_offset replaced.
std::string with_word(std::string p_pack, size_t p_offset, uint32_t p_value) {
	// The lowest byte goes first: the value 4 at offset 12 turns bytes 12 to 15 into 04 00 00 00.
	// p_offset + 4 must not go past the end of the pack.
	for (int i = 0; i < 4; i++) {
		p_pack[p_offset + size_t(i)] = char((p_value >> (8 * i)) & 0xff);
	}
	return p_pack;
}

TEST_F(UpdateManagerTest, StartUpLoadsAMatchingPackAndPutsAStaleOneAside) {
	struct Case {
		const char *name;
		bool pack;
		int record_code; // 0: no record
		bool digest_matches;
		int local_code;
		bool loaded;
		const char *line;
		const char *left_over; // the pack's name afterwards, "" when gone
	};
	// The game's own code is 201. A record of 201 or more lets the pack load, and 205 also becomes
	// the local code; 200 or no record makes the pack stale. A pack whose digest differs from its
	// record is neither loaded nor moved, and the log has no line about it.
	const Case cases[] = {
		{ "first run", false, 0, true, 201, false, "", "" },
		{ "current pack", true, 201, true, 201, true, "[UpdateManager] 成功加载本地热更新资源包: user://patch.pck", "patch.pck" },
		{ "newer record", true, 205, true, 205, true, "[UpdateManager] 成功加载本地热更新资源包: user://patch.pck", "patch.pck" },
		{ "stale pack", true, 200, true, 201, false, "[UpdateManager] 检测到低于本体版本的陈旧补丁包，已跳过加载并隔离: user://patch.pck", "patch.pck.stale1" },
		{ "pack without a record", true, 0, true, 201, false, "[UpdateManager] 检测到低于本体版本的陈旧补丁包，已跳过加载并隔离: user://patch.pck", "patch.pck.stale2" },
		{ "pack changed since install", true, 201, false, 201, false, "", "patch.pck" },
	};
	for (const Case &c : cases) {
		// The cases share one user folder, so what the last one left is removed first; removing a
		// file that isn't there is no error.
		std::filesystem::remove(user + "/patch.pck");
		std::filesystem::remove(user + "/installed_version.json");
		// Drops packs loaded by the case before, whose notes.txt could otherwise still be read.
		// The quarantine counter isn't set back here, which is why the fifth case expects .stale2
		// although .stale1 has been deleted.
		standin::reset_process_state();
		std::string pack;
		if (c.pack) {
			pack = make_pack(user + "/patch.pck", "from the pack");
		}
		if (c.record_code) {
			write_record(c.record_code, c.digest_matches ? sha256_hex(pack) : std::string(64, '0'));
		}
		// The capture has to surround add_manager, since the start-up lines are printed while the
		// manager enters the tree.
		standin::begin_capture();
		add_manager();
		standin::Captured out = standin::end_capture();
		EXPECT_EQ(u8(manager->local_version), "0.2.1") << c.name;
		EXPECT_EQ(manager->local_version_code, c.local_code) << c.name;
		// Looks for the beginning of either start-up line, so other output doesn't disturb the
		// cases that expect none.
		const bool has_line = out.out.find("[UpdateManager] 成功") != std::string::npos || out.out.find("[UpdateManager] 检测") != std::string::npos;
		EXPECT_EQ(has_line, std::string(c.line) != "") << c.name << ": " << out.out;
		if (*c.line) {
			EXPECT_NE(out.out.find(std::string(c.line) + "\n"), std::string::npos) << c.name << ": " << out.out;
		}
		// Reading a file out of the pack proves the loading itself and not just the message about
		// it.
		EXPECT_EQ(u8(FileAccess::get_file_as_string("res://patch/notes.txt")) == "from the pack", c.loaded) << c.name;
		if (*c.left_over) {
			EXPECT_TRUE(std::filesystem::exists(user + "/" + c.left_over)) << c.name;
			if (std::string(c.left_over) != "patch.pck") {
				EXPECT_FALSE(std::filesystem::exists(user + "/patch.pck")) << c.name;
				std::filesystem::remove(user + "/" + c.left_over);
			}
		}
		// queue_free deletes at the end of a frame, so one is stepped before the next case adds a
		// manager of the same name.
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, ThePreviewShowsTheSampleLetterOnlyForOne) {
	// Only the exact text "1" turns the preview on; "yes" does not. The variable is set before
	// add_manager because the letter is expected as soon as the manager has entered the tree.
	for (const char *value : { "0", "yes", "1" }) {
		setenv("VELMO_SHOW_UPDATE", value, 1);
		add_manager();
		const bool shown = std::string(value) == "1";
		EXPECT_EQ(manager->dialog_root->is_visible(), shown) << value;
		if (shown) {
			EXPECT_EQ(u8(manager->title_label->get_text()), "Tovry · 版本速递");
			EXPECT_EQ(u8(manager->meta_label->get_text()), "版本 v0.2.1  ·  补丁体积：86 MB  ·  无缝热加载无需重装");
			EXPECT_EQ(manager->changelog_box->get_child_count(), 4);
			// The letter is filled with sample text only: no offer is recorded, so neither the
			// state nor the remote code may move.
			EXPECT_EQ(manager->state, UpdateManager::STATE_IDLE);
			EXPECT_EQ(manager->remote_version_code, 0);
			// No pack in the preview: the update button opens the web page.
			manager->update_button->emit_signal("pressed");
			ASSERT_EQ(standin::shell_open_log().size(), 1u);
			EXPECT_EQ(standin::shell_open_log()[0], "https://tovry.example/");
		}
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, TheCheckAsksOverHttpsAndOpensTheLetterForANewerVersion) {
	serve_record(record_json(202, std::string(64, 'a')));
	add_manager(true);
	EXPECT_EQ(manager->state, UpdateManager::STATE_IDLE) << "the check waits for the end of the start-up frame";
	ASSERT_TRUE(step_until([&] { return manager->state == UpdateManager::STATE_UPDATE_AVAILABLE; }));
	EXPECT_TRUE(manager->dialog_root->is_visible());
	EXPECT_EQ(u8(manager->title_label->get_text()), "湖边来信");
	EXPECT_EQ(u8(manager->meta_label->get_text()), "版本 v0.2.2  ·  补丁体积：86 MB  ·  无缝热加载无需重装");
	EXPECT_EQ(manager->changelog_box->get_child_count(), 3);
	EXPECT_EQ(u8(manager->update_button->get_text()), "一键热更新");
	// The record names no download page, so this one is built from the configured web page with
	// "#download" added.
	EXPECT_EQ(u8(manager->remote_full_download_url), "https://tovry.example/#download");

	std::vector<TestHttpServer::Received> seen = server.received();
	ASSERT_EQ(seen.size(), 1u);
	// The t parameter changes from run to run, so only its form is checked. regex_match covers the
	// whole target and would refuse anything further in the query.
	EXPECT_TRUE(std::regex_match(seen[0].target, std::regex("/update/version\\.json\\?t=[0-9]+"))) << seen[0].target;
	// The whole "Name: value" line is compared, so the header has to arrive in exactly this form.
	EXPECT_NE(std::find(seen[0].headers.begin(), seen[0].headers.end(), "User-Agent: TovryGameClient/1.0"), seen[0].headers.end());
}

TEST_F(UpdateManagerTest, AnswersThatOfferNothingNewEndQuietlyOrWithTheToast) {
	struct Case {
		const char *name;
		std::string body;
		int status;
		int state;
		bool toast;
	};
	// The server error carries a record with code 300, which would be an offer if it were read, so
	// the status alone has to turn it down. Only a valid answer with the same code earns the
	// toast; broken answers end silently in the idle state.
	const Case cases[] = {
		{ "same code", record_json(201, std::string(64, 'a')), 200, UpdateManager::STATE_UP_TO_DATE, true },
		{ "not an object", "[1, 2]", 200, UpdateManager::STATE_IDLE, false },
		{ "not JSON", "<html>", 200, UpdateManager::STATE_IDLE, false },
		{ "server error", record_json(300, std::string(64, 'a')), 500, UpdateManager::STATE_IDLE, false },
	};
	for (const Case &c : cases) {
		TestHttpServer::Response r;
		r.status = c.status;
		r.body = c.body;
		server.set_route("/update/version.json", r);
		const size_t asked = server.received().size();
		add_manager(true);
		// Waits for a request of this case, because the idle state before the check equals the
		// idle state some cases end in.
		ASSERT_TRUE(step_until([&] { return server.received().size() > asked && manager->state != UpdateManager::STATE_CHECKING; })) << c.name;
		tree_->step(2);
		EXPECT_EQ(manager->state, c.state) << c.name;
		EXPECT_FALSE(manager->dialog_root->is_visible()) << c.name;
		EXPECT_EQ(toast_shows("🌿 已是最新版本 (v0.2.1)"), c.toast) << c.name;
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, AddressesThatAreNotHttpsAreNeverFetchedOrOpened) {
	// The service itself over plain http: no check at all.
	standin::set_debug_build(false);
	manager = memnew(UpdateManager);
	manager->set_update_base_url("http://127.0.0.1:9");
	scene_root()->add_child(manager);
	tree_->step(5);
	EXPECT_EQ(manager->state, UpdateManager::STATE_IDLE);
	manager->queue_free();
	tree_->step(1);

	// A record pointing at plain http addresses: no pack is offered, and the download page falls back to
	// the configured web page.
	serve_record("{\"version\": \"0.2.2\", \"version_code\": 202, \"patch_url\": \"http://127.0.0.1/p.pck\", \"sha256\": \"" + std::string(64, 'a') + "\", \"full_download_url\": \"javascript:alert(1)\"}");
	add_manager(true);
	ASSERT_TRUE(step_until([&] { return manager->state == UpdateManager::STATE_UPDATE_AVAILABLE; }));
	// A patch address that isn't https is dropped when the record is read, so the rest of the flow
	// sees an update without a pack.
	EXPECT_EQ(u8(manager->remote_patch_url), "");
	manager->update_button->emit_signal("pressed");
	// Without a pack the button opens the web page and the offer stands, so the state doesn't
	// change.
	EXPECT_EQ(manager->state, UpdateManager::STATE_UPDATE_AVAILABLE);
	ASSERT_EQ(standin::shell_open_log().size(), 1u);
	// The javascript: address in the record is passed over and the page derived from the
	// configured web page takes its place.
	EXPECT_EQ(standin::shell_open_log()[0], "https://tovry.example/#download");
	EXPECT_EQ(server.received().size(), 1u) << "only the record was fetched";
}

TEST_F(UpdateManagerTest, ARecordWithoutADigestOffersNoPack) {
	serve_record("{\"version\": \"0.2.2\", \"version_code\": 202, \"patch_url\": \"" + server.base_url() + "/update/patch.pck\"}");
	// The patch address is a good https one here; the absent digest by itself takes the pack out
	// of the offer, and the button opens the web page.
	ASSERT_TRUE(press_update_when_offered());
	EXPECT_EQ(manager->state, UpdateManager::STATE_UPDATE_AVAILABLE);
	EXPECT_EQ(standin::shell_open_log().size(), 1u);
}

TEST_F(UpdateManagerTest, ADownloadShowsProgressChecksInstallsRecordsAndLoadsThePack) {
	// The old installed pack and its record.
	const std::string old_pack = make_pack(user + "/patch.pck", "old notes");
	// Code 201 equals the game's own, so this pack is loaded at start-up and the update has to
	// replace a pack already in use.
	write_record(201, sha256_hex(old_pack));
	// The new pack, big enough to be seen growing, served slowly.
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes" + std::string(3 * 1024 * 1024, '.'));
	serve_pack_slowly(new_pack, TestHttpServer::Response::COMPLETE);
	serve_record(record_json(202, sha256_hex(new_pack)));

	ASSERT_TRUE(press_update_when_offered());
	EXPECT_EQ(manager->state, UpdateManager::STATE_DOWNLOADING);
	EXPECT_TRUE(manager->update_button->is_disabled());
	EXPECT_TRUE(manager->later_button->is_disabled());
	EXPECT_EQ(u8(manager->update_button->get_text()), "正在下载补丁...");

	// The total reads "3 MB" because the few bytes beyond 3 MiB vanish in rounding. The speed may
	// be in KB/s or MB/s, depending on how fast the pieces come.
	const std::regex progress("[0-9]+(\\.[0-9])? MB / 3 MB  ·  ([0-9]+ KB/s|[0-9]+(\\.[0-9])? MB/s)");
	int progress_lines = 0;
	// The condition is called once before each frame, so it also serves to count the frames whose
	// label had the expected form. The state is tested first, to leave out the label's text after
	// the download.
	ASSERT_TRUE(step_until([&] {
		if (manager->state == UpdateManager::STATE_DOWNLOADING && std::regex_match(u8(manager->progress_label->get_text()), progress)) {
			progress_lines++;
		}
		return manager->state != UpdateManager::STATE_DOWNLOADING;
	}));
	EXPECT_GT(progress_lines, 5) << u8(manager->progress_label->get_text());
	ASSERT_EQ(manager->state, UpdateManager::STATE_READY);
	EXPECT_EQ(u8(manager->progress_label->get_text()), "🌿 补丁已就绪！全新内容已无缝注入生效");
	EXPECT_EQ(manager->progress_bar->get_value(), 100.0);
	EXPECT_EQ(u8(manager->update_button->get_text()), "进入游戏");
	EXPECT_FALSE(manager->update_button->is_disabled());
	EXPECT_FALSE(manager->later_button->is_visible());
	// The version changes in the running game, without a restart.
	EXPECT_EQ(manager->local_version_code, 202);
	EXPECT_EQ(u8(manager->local_version), "0.2.2");

	EXPECT_EQ(read_bytes(user + "/patch.pck"), new_pack);
	EXPECT_FALSE(std::filesystem::exists(user + "/patch_temp.pck"));
	const std::string record = read_bytes(user + "/installed_version.json");
	// Pins the order of the keys and the tabs as well as the values; of the time only the form is
	// checked, since it is the moment of the install.
	EXPECT_TRUE(std::regex_match(record, std::regex("\\{\n\t\"sha256\": \"" + sha256_hex(new_pack) + "\",\n\t\"updated_at\": \"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\",\n\t\"version\": \"0\\.2\\.2\",\n\t\"version_code\": 202\n\\}"))) << record;
	// The first nine characters are "new notes"; the three megabytes of dots are left out. The new
	// file has to show although the old pack had been loaded with the same path.
	EXPECT_EQ(u8(FileAccess::get_file_as_string("res://patch/notes.txt")).substr(0, 9), "new notes");

	// In the ready state the same button no longer downloads: it closes the letter and greets the
	// player.
	manager->update_button->emit_signal("pressed");
	EXPECT_FALSE(manager->dialog_root->is_visible());
	EXPECT_TRUE(toast_shows("🌸 欢迎体验全新版本！"));
}

TEST_F(UpdateManagerTest, AFailedDownloadLeavesTheOldPackAndRecordAndOffersARetry) {
	const std::string old_pack = make_pack(user + "/patch.pck", "old notes");
	write_record(201, sha256_hex(old_pack));
	const std::string old_record = read_bytes(user + "/installed_version.json");
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes" + std::string(20000, '.'));

	// Half the body is sent and then cut off. The digest offered with it is the right one for the
	// whole pack, so the case fails because of the transfer.
	TestHttpServer::Response truncated;
	truncated.body = new_pack;
	truncated.mode = TestHttpServer::Response::TRUNCATED;
	truncated.cut_at = new_pack.size() / 2;
	TestHttpServer::Response dropped;
	dropped.mode = TestHttpServer::Response::DROP;
	TestHttpServer::Response missing;
	missing.status = 404;
	TestHttpServer::Response whole;
	whole.body = new_pack;
	struct Case {
		const char *name;
		TestHttpServer::Response answer;
		std::string digest;
	};
	// The first case is the reverse: the body arrives whole, but the digest was taken with one
	// more byte, so only the digest check can refuse it.
	const Case cases[] = {
		{ "wrong digest", whole, sha256_hex(new_pack + "x") },
		{ "truncated body", truncated, sha256_hex(new_pack) },
		{ "not found", missing, sha256_hex(new_pack) },
		{ "dropped connection", dropped, sha256_hex(new_pack) },
	};
	// The user folder isn't rebuilt between cases. Each one starts from what the last failure
	// left, so a damaged pack or record would show in the following cases too.
	for (const Case &c : cases) {
		server.set_route("/update/patch.pck", c.answer);
		serve_record(record_json(202, c.digest));
		ASSERT_TRUE(press_update_when_offered()) << c.name;
		ASSERT_TRUE(step_until([&] { return manager->state != UpdateManager::STATE_DOWNLOADING; })) << c.name;
		EXPECT_EQ(manager->state, UpdateManager::STATE_FAILED) << c.name;
		EXPECT_EQ(u8(manager->update_button->get_text()), "重试下载") << c.name;
		EXPECT_FALSE(manager->update_button->is_disabled()) << c.name;
		EXPECT_FALSE(manager->later_button->is_disabled()) << c.name;
		EXPECT_TRUE(toast_shows("❌ 下载中断，请检查网络或前往官网")) << c.name;
		EXPECT_EQ(manager->local_version_code, 201) << c.name;
		EXPECT_EQ(read_bytes(user + "/patch.pck"), old_pack) << c.name;
		EXPECT_EQ(read_bytes(user + "/installed_version.json"), old_record) << c.name;
		// The old pack stays loaded as well as installed, so the running game keeps its contents
		// after the failure.
		EXPECT_EQ(u8(FileAccess::get_file_as_string("res://patch/notes.txt")), "old notes") << c.name;

		// The retry starts the download again.
		manager->update_button->emit_signal("pressed");
		EXPECT_EQ(manager->state, UpdateManager::STATE_DOWNLOADING) << c.name;
		EXPECT_TRUE(manager->update_button->is_disabled()) << c.name;
		EXPECT_TRUE(manager->later_button->is_disabled()) << c.name;
		// The retry gets the same bad answer and has to end before the manager is freed and the
		// next case changes the route.
		ASSERT_TRUE(step_until([&] { return manager->state != UpdateManager::STATE_DOWNLOADING; })) << c.name;
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, ARecordThatCannotBeWrittenFailsTheInstallVisibly) {
	const std::string old_pack = make_pack(user + "/patch.pck", "old notes");
	write_record(201, sha256_hex(old_pack));
	const std::string old_record = read_bytes(user + "/installed_version.json");
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes");
	TestHttpServer::Response whole;
	whole.body = new_pack;
	server.set_route("/update/patch.pck", whole);
	serve_record(record_json(202, sha256_hex(new_pack)));
	// A folder where the record's temporary file would go.
	std::filesystem::create_directories(user + "/installed_version.json.tmp");

	ASSERT_TRUE(press_update_when_offered());
	// The download itself succeeds and its digest matches; the folder standing at the temporary
	// file's name is what makes the install fail.
	ASSERT_TRUE(step_until([&] { return manager->state != UpdateManager::STATE_DOWNLOADING; }));
	EXPECT_EQ(manager->state, UpdateManager::STATE_FAILED);
	EXPECT_TRUE(toast_shows("❌ 下载中断，请检查网络或前往官网"));
	// However far the install had got when the record failed, the old pack has to be in its place,
	// since the old record still describes it.
	EXPECT_EQ(read_bytes(user + "/patch.pck"), old_pack);
	EXPECT_EQ(read_bytes(user + "/installed_version.json"), old_record);
}

TEST_F(UpdateManagerTest, AStalledDownloadKeepsWaiting) {
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes" + std::string(300000, '.'));
	TestHttpServer::Response stalled;
	stalled.body = new_pack;
	stalled.mode = TestHttpServer::Response::STALL;
	// The server goes silent after 100000 of a little over 300000 bytes.
	stalled.cut_at = 100000;
	server.set_route("/update/patch.pck", stalled);
	serve_record(record_json(202, sha256_hex(new_pack)));
	ASSERT_TRUE(press_update_when_offered());
	// Waits until all the bytes the server will send have arrived, so that nothing more can raise
	// the speed during the frames that follow.
	ASSERT_TRUE(step_until([&] { return manager->download_http->get_downloaded_bytes() >= 100000; }));
	// A minute of frames later it is still waiting, its speed fallen to nothing.
	tree_->step(3600);
	EXPECT_EQ(manager->state, UpdateManager::STATE_DOWNLOADING);
	// Compares the last six bytes, the length of "0 KB/s"; the amount in front of it doesn't
	// matter here.
	EXPECT_EQ(u8(manager->progress_label->get_text()).substr(u8(manager->progress_label->get_text()).size() - 6), "0 KB/s");
	// Stopping the server breaks the connection, and that, not the long silence, ends the download
	// as failed.
	server.stop();
	ASSERT_TRUE(step_until([&] { return manager->state != UpdateManager::STATE_DOWNLOADING; }));
	EXPECT_EQ(manager->state, UpdateManager::STATE_FAILED);
}

TEST_F(UpdateManagerTest, TheLetterRebuildsItsRowsAndItsButtonsKeepTheirPlace) {
	add_manager();
	// The fields are filled by hand, so the dialog is tested without a server or a check.
	manager->remote_version = "0.2.2";
	// With an empty size text the size part is left out of the meta line along with its separator.
	manager->remote_patch_size_text = String();
	for (const char *line : { "一", "二", "三" }) {
		manager->changelog_lines.push_back(String::utf8(line));
	}
	manager->show_update_dialog();
	// The second call has to replace the rows, leaving three and not six. The step after it lets
	// the deletion of the old rows take place before they are counted.
	manager->show_update_dialog();
	tree_->step(1);
	EXPECT_EQ(manager->changelog_box->get_child_count(), 3) << "the old rows are deleted";
	EXPECT_EQ(u8(manager->meta_label->get_text()), "版本 v0.2.2  ·  无缝热加载无需重装");

	manager->state = UpdateManager::STATE_UPDATE_AVAILABLE;
	manager->later_button->emit_signal("pressed");
	EXPECT_FALSE(manager->dialog_root->is_visible());
	// Later only hides the letter; the offer itself is kept.
	EXPECT_EQ(manager->state, UpdateManager::STATE_UPDATE_AVAILABLE);
	manager->apply_patch_and_restart();
	EXPECT_FALSE(manager->toast_panel->is_visible()) << "nothing to apply before an install";

	manager->show_toast(String::utf8("🌿 已是最新版本 (v0.2.1)"), 2.2f);
	// Eight steps of a quarter second make 2.0 seconds, still under the 2.2 asked for; the ninth
	// brings it to 2.25 and the toast has to go.
	tree_->step(8, 0.25);
	EXPECT_TRUE(manager->toast_panel->is_visible());
	tree_->step(1, 0.25);
	EXPECT_FALSE(manager->toast_panel->is_visible());
}

TEST_F(UpdateManagerTest, ABodyWithoutALengthShowsTheBytesSoFar) {
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes" + std::string(2 * 1024 * 1024, '.'));
	// Without a length there is no total to show, so the label falls back to the bytes received.
	serve_pack_slowly(new_pack, TestHttpServer::Response::NO_LENGTH);
	serve_record(record_json(202, sha256_hex(new_pack)));
	ASSERT_TRUE(press_update_when_offered());
	const std::regex bytes_only("已下载 [0-9]+(\\.[0-9])? MB");
	int lines = 0;
	double bar = 0.0;
	ASSERT_TRUE(step_until([&] {
		if (manager->state == UpdateManager::STATE_DOWNLOADING) {
			lines += std::regex_match(u8(manager->progress_label->get_text()), bytes_only) ? 1 : 0;
			// Keeps the highest value seen while downloading, so that a bar which rose and fell
			// back would be noticed as well.
			bar = std::max(bar, manager->progress_bar->get_value());
		}
		return manager->state != UpdateManager::STATE_DOWNLOADING;
	}));
	EXPECT_GT(lines, 5);
	EXPECT_EQ(bar, 0.0) << "without a length the bar stays where it was";
	EXPECT_EQ(manager->state, UpdateManager::STATE_READY);
}

TEST_F(UpdateManagerTest, AHostileServiceOrPackLeavesTheInstalledPackAndRecordAsTheyWere) {
	// Redirects to plain http go here; nothing may ever reach it.
	TestHttpServer plain(false);
	// Started on plain http with good answers of its own, so a redirect that was followed would
	// succeed and show up in the results.
	ASSERT_TRUE(plain.start());
	const std::string old_pack = make_pack(temp_dir() + "/old.pck", "old notes");
	const std::string old_record = record_text(201, sha256_hex(old_pack));
	const std::string good_pack = make_pack(temp_dir() + "/good.pck", "new notes");
	std::string noise(40000, '\0');
	for (size_t i = 0; i < noise.size(); i++) {
		// Mixes the index into bytes that look random but are the same in each run: index 0 gives
		// 0, and index 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
		noise[i] = char((i * 2654435761u) >> 13);
	}
	// The stand-in engine refuses a file name this long, a pack the manager's own look finds whole: the
	// refusal comes only once the record names the new pack.
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(String::utf8((temp_dir() + "/long.pck").c_str())), OK);
	// Only the name matters. The contents are the text the last make_pack left in the source file.
	ASSERT_EQ(packer->add_file(String::utf8(("res://patch/" + std::string(5000, 'n') + ".txt").c_str()), String::utf8((temp_dir() + "/src/patch/notes.txt").c_str())), OK);
	ASSERT_EQ(packer->flush(), OK);
	const std::string refused_late = read_bytes(temp_dir() + "/long.pck");

	const std::map<std::string, std::string> installed = { { "patch.pck", old_pack }, { "installed_version.json", old_record } };
	// One below the game's own 201, which makes the old pack stale at start-up.
	const std::string stale_record = record_text(200, sha256_hex(old_pack));
	struct Case {
		const char *name;
		std::map<std::string, std::string> before;
		std::string offered; // the pack the record offers, with its digest
		bool record_to_plain;
		bool pack_to_plain;
		int state;
		// The exact number of warnings in the engine's log, so an unexpected one fails the case
		// too.
		int warnings;
		// The whole user folder at the end. An empty text for the record stands for a fresh one,
		// whose time can't be known beforehand.
		std::map<std::string, std::string> after;
		const char *notes; // res://patch/notes.txt at the end
	};
	// The offered digest is computed from the bytes as served, even for noise or a changed header
	// word, so the digest check passes and the refusal has to come from a look at the pack.
	// Refused packs stay behind as patch_temp.pck, while a refused redirect leaves no such file.
	// The last case succeeds and shows that an earlier .stale1 isn't overwritten.
	const Case cases[] = {
		{ "random bytes matching their digest", installed, noise, false, false, UpdateManager::STATE_FAILED, 1, { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", noise } }, "old notes" },
		{ "a pack of a newer format", installed, with_word(good_pack, 4, 3), false, false, UpdateManager::STATE_FAILED, 1, { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", with_word(good_pack, 4, 3) } }, "old notes" },
		{ "a pack of a newer engine", installed, with_word(good_pack, 12, 4), false, false, UpdateManager::STATE_FAILED, 1, { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", with_word(good_pack, 12, 4) } }, "old notes" },
		{ "a pack the engine refuses after the record", installed, refused_late, false, false, UpdateManager::STATE_FAILED, 0, { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", refused_late } }, "old notes" },
		{ "the record redirected to http", installed, good_pack, true, false, UpdateManager::STATE_IDLE, 1, installed, "old notes" },
		{ "the pack redirected to http", installed, good_pack, false, true, UpdateManager::STATE_FAILED, 1, installed, "old notes" },
		{ "a second stale pack", { { "patch.pck", old_pack }, { "installed_version.json", stale_record }, { "patch.pck.stale1", "put aside before" } }, good_pack, false, false, UpdateManager::STATE_READY, 0, { { "patch.pck.stale1", "put aside before" }, { "patch.pck.stale2", old_pack }, { "patch.pck", good_pack }, { "installed_version.json", "" } }, "new notes" },
	};
	for (const Case &c : cases) {
		fresh_run(c.before);
		// The lambda is called on the spot, so both branches yield a Response and the record is
		// built from this case's pack.
		server.set_route(
				"/update/version.json", c.record_to_plain ? redirect_to(302, plain.base_url() + "/update/version.json") : [&] {
					TestHttpServer::Response r;
					r.body = record_json(202, sha256_hex(c.offered));
					return r;
				}());
		plain.set_route("/update/version.json", [&] {
			TestHttpServer::Response r;
			r.body = record_json(202, sha256_hex(c.offered));
			return r;
		}());
		TestHttpServer::Response pack;
		pack.body = c.offered;
		server.set_route("/update/patch.pck", c.pack_to_plain ? redirect_to(301, plain.base_url() + "/update/patch.pck") : pack);
		plain.set_route("/update/patch.pck", pack);

		run_the_update();
		EXPECT_EQ(manager->state, c.state) << c.name;
		EXPECT_EQ(int(standin::warnings().size()), c.warnings) << c.name;
		std::map<std::string, std::string> after = user_files();
		// The fresh record is checked for the new pack's digest and then blanked, so the
		// comparison of the whole folder can still cover its presence.
		if (c.after.count("installed_version.json") && c.after.at("installed_version.json").empty()) {
			// A fresh record of the new pack, with its own time.
			EXPECT_NE(after["installed_version.json"].find(sha256_hex(c.offered)), std::string::npos) << c.name;
			after["installed_version.json"] = "";
		}
		EXPECT_EQ(labelled(after), labelled(c.after)) << c.name;
		// Both "old notes" and "new notes" are nine characters long, so the cut fits either.
		EXPECT_EQ(u8(FileAccess::get_file_as_string("res://patch/notes.txt")).substr(0, 9), c.notes) << c.name;
		if (c.state == UpdateManager::STATE_FAILED) {
			EXPECT_EQ(manager->local_version_code, 201) << c.name;
			EXPECT_TRUE(toast_shows("❌ 下载中断，请检查网络或前往官网")) << c.name;
		}
		// Asks for connections and not just requests: the http address mustn't even be dialled.
		EXPECT_EQ(plain.connections(), 0) << c.name;
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, RedirectsAreFollowedOnlyToHttpsAndNotWithoutEnd) {
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes");
	TestHttpServer::Response record;
	record.body = record_json(202, sha256_hex(new_pack));
	TestHttpServer::Response pack;
	pack.body = new_pack;
	// The record is redirected in both cases, so each run starts with two requests before it comes
	// to the pack.
	server.set_route("/update/version.json", redirect_to(302, server.base_url() + "/moved/version.json"));
	server.set_route("/moved/version.json", record);
	server.set_route("/files/patch.pck", pack);
	struct Case {
		const char *name;
		TestHttpServer::Response first_answer; // to the request for the pack
		int state;
		size_t pack_requests;
	};
	// Two pack requests are the first one and the one it was sent on to. Nine are the first and
	// eight redirects followed before the manager gives up on the circle.
	const Case cases[] = {
		{ "on to a path of the same host", redirect_to(307, "/files/patch.pck"), UpdateManager::STATE_READY, 2 },
		{ "round in a circle", redirect_to(302, server.base_url() + "/update/patch.pck"), UpdateManager::STATE_FAILED, 9 },
	};
	for (const Case &c : cases) {
		fresh_run({});
		server.set_route("/update/patch.pck", c.first_answer);
		// Marks where this case begins in the server's growing list of requests.
		const size_t before = server.received().size();
		run_the_update();
		EXPECT_EQ(manager->state, c.state) << c.name;
		std::vector<std::string> targets;
		for (size_t i = before; i < server.received().size(); i++) {
			// Cuts off the changing ?t= part. A target without a query is kept whole, because find
			// then returns npos.
			targets.push_back(server.received()[i].target.substr(0, server.received()[i].target.find('?')));
		}
		// The two accesses and the subtraction below need at least two entries, so the test stops
		// here if there are fewer.
		ASSERT_GE(targets.size(), 2u) << c.name;
		EXPECT_EQ(targets[0], "/update/version.json") << c.name;
		EXPECT_EQ(targets[1], "/moved/version.json") << c.name;
		EXPECT_EQ(targets.size() - 2, c.pack_requests) << c.name;
		// After the circle there is no patch.pck; it reads as empty and so differs from the new
		// pack, as the failed case expects.
		EXPECT_EQ(read_bytes(user + "/patch.pck") == new_pack, c.state == UpdateManager::STATE_READY) << c.name;
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, AnInstallCutShortStartsWithTheOldPackAndRecordOrTheNew) {
	const std::string old_pack = make_pack(temp_dir() + "/old.pck", "old notes");
	const std::string new_pack = make_pack(temp_dir() + "/new.pck", "new notes");
	const std::string old_record = record_text(201, sha256_hex(old_pack));
	const std::string new_record = record_text(202, sha256_hex(new_pack));
	// The user folder as the install leaves it after each of its steps.
	struct Case {
		const char *name;
		std::map<std::string, std::string> before;
		std::map<std::string, std::string> after;
		const char *notes;
		int local_code;
	};
	// The record decides which pack is right. With the old record and the new pack in place, the
	// digest fits patch_previous.pck, which is moved back; with the new record it fits patch.pck,
	// and the previous one is deleted. If both packs are the same, the one in place stays. A
	// leftover patch_temp.pck isn't touched, whichever pack is loaded.
	const Case cases[] = {
		{ "downloaded", { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", new_pack } }, { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", new_pack } }, "old notes", 201 },
		{ "the old pack stepped aside", { { "patch_previous.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", new_pack } }, { { "patch.pck", old_pack }, { "installed_version.json", old_record }, { "patch_temp.pck", new_pack } }, "old notes", 201 },
		{ "the new pack in its place", { { "patch.pck", new_pack }, { "patch_previous.pck", old_pack }, { "installed_version.json", old_record } }, { { "patch.pck", old_pack }, { "installed_version.json", old_record } }, "old notes", 201 },
		{ "the record written", { { "patch.pck", new_pack }, { "patch_previous.pck", old_pack }, { "installed_version.json", new_record } }, { { "patch.pck", new_pack }, { "installed_version.json", new_record } }, "new notes", 202 },
		{ "the same pack again, the record not yet written", { { "patch.pck", old_pack }, { "patch_previous.pck", old_pack }, { "installed_version.json", old_record } }, { { "patch.pck", old_pack }, { "installed_version.json", old_record } }, "old notes", 201 },
		// A first install has no old pack to keep: an unrecorded pack is put aside as any other.
		{ "a first install, the record not yet written", { { "patch.pck", new_pack } }, { { "patch.pck.stale1", new_pack } }, "", 201 },
	};
	for (const Case &c : cases) {
		fresh_run(c.before);
		// A start without the released flag is enough, because the repair happens while the
		// manager enters the tree.
		add_manager();
		EXPECT_EQ(labelled(user_files()), labelled(c.after)) << c.name;
		// In the first-install case nothing is loaded, and the missing file reads as an empty
		// text.
		EXPECT_EQ(u8(FileAccess::get_file_as_string("res://patch/notes.txt")), c.notes) << c.name;
		EXPECT_EQ(manager->local_version_code, c.local_code) << c.name;
		manager->queue_free();
		tree_->step(1);
	}
}

TEST_F(UpdateManagerTest, StalePacksTakeTheFirstFreeNumber) {
	struct Case {
		const char *name;
		std::vector<std::string> taken; // names in the user folder before; a trailing "/" makes a folder
		const char *put_aside_as;
	};
	// The number is the first free one and not one more than the highest: with only .stale2
	// present the pack becomes .stale1. A folder occupies a number just as a file does.
	const Case cases[] = {
		{ "none yet", {}, "patch.pck.stale1" },
		{ "one from an earlier run", { "patch.pck.stale1" }, "patch.pck.stale2" },
		{ "a folder and a file in the way", { "patch.pck.stale1/", "patch.pck.stale2" }, "patch.pck.stale3" },
		{ "a gap", { "patch.pck.stale2" }, "patch.pck.stale1" },
	};
	for (const Case &c : cases) {
		// No record is written, so the pack counts as stale whatever it holds, and plain text will
		// do for it.
		fresh_run({ { "patch.pck", "stale pack" } });
		for (const std::string &name : c.taken) {
			if (name.back() == '/') {
				std::filesystem::create_directories(user + "/" + name);
			} else {
				// Each file holds its own name, so an overwritten or swapped one is recognized
				// afterwards.
				write_bytes(user + "/" + name, "earlier: " + name);
			}
		}
		add_manager();
		EXPECT_FALSE(std::filesystem::exists(user + "/patch.pck")) << c.name;
		EXPECT_EQ(read_bytes(user + "/" + c.put_aside_as), "stale pack") << c.name;
		for (const std::string &name : c.taken) {
			// Folders have no bytes to compare, so only the files are read back.
			if (name.back() != '/') {
				EXPECT_EQ(read_bytes(user + "/" + name), "earlier: " + name) << c.name;
			}
		}
		manager->queue_free();
		tree_->step(1);
	}
}

} // namespace
