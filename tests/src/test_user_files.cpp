#include "test_support.h"

#include "entities/player/player.h"
#include "systems/fishing_system.h"
#include "systems/pause_menu.h"
#include "systems/save_system.h"
#include "systems/update_manager.h"
#include "user_files.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/config_file.hpp>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace godot;

namespace {

std::string read_all(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes from this process the powers by which root reads and writes past file modes, so that a
// read-only folder or an unreadable file stops it as it stops any player. For other users this changes
// nothing.
bool obey_file_modes() {
	__user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
	__user_cap_data_struct data[2] = {};
	if (syscall(SYS_capget, &header, data) != 0) {
		return false;
	}
	for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER }) {
		data[cap / 32].effective &= ~(1u << (cap % 32));
	}
	return syscall(SYS_capset, &header, data) == 0;
}

// A disk that takes no more than a few bytes per file: the kernel cuts every write there, as on a full
// disk, and the signal it would send for that is ignored as the engine's process would not have it.
bool limit_file_size(rlim_t p_bytes) {
	signal(SIGXFSZ, SIG_IGN);
	const struct rlimit limit = { p_bytes, p_bytes };
	return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

struct ChildResult {
	bool finished = false;
	bool wrote = false;
	std::vector<std::string> warnings;
};

// Runs p_body in a forked copy of this process, so that the limits it sets stay there; p_body returns
// what the writer reported, and the child hands that back with every warning it printed.
template <class F>
ChildResult run_in_child(F p_body) {
	ChildResult result;
	int pipe_ends[2];
	if (pipe(pipe_ends) != 0) {
		return result;
	}
	fflush(stdout);
	fflush(stderr);
	const pid_t pid = fork();
	if (pid == 0) {
		close(pipe_ends[0]);
		standin::clear_warnings();
		standin::begin_capture();
		std::string report(1, p_body() ? '1' : '0');
		standin::end_capture();
		for (const standin::Warning &w : standin::warnings()) {
			report += '\n' + w.text;
		}
		const char *data = report.data();
		size_t left = report.size();
		while (left > 0) {
			const ssize_t sent = write(pipe_ends[1], data, left);
			if (sent <= 0) {
				break;
			}
			data += sent;
			left -= size_t(sent);
		}
		_exit(0);
	}
	close(pipe_ends[1]);
	std::string report;
	char buffer[4096];
	ssize_t got = 0;
	while ((got = read(pipe_ends[0], buffer, sizeof(buffer))) > 0) {
		report.append(buffer, size_t(got));
	}
	close(pipe_ends[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
		return result;
	}
	result.finished = true;
	result.wrote = report[0] == '1';
	size_t start = 1;
	while (start < report.size()) {
		const size_t end = report.find('\n', start + 1);
		result.warnings.push_back(report.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
		start = end == std::string::npos ? report.size() : end;
	}
	return result;
}

template <class T>
T *add_idle_node(Node *p_parent, const char *p_name) {
	standin::set_editor_hint(true);
	T *node = memnew(T);
	node->set_name(p_name);
	p_parent->add_child(node);
	standin::set_editor_hint(false);
	return node;
}

template <class T>
T *add_node(Node *p_parent, const char *p_name) {
	T *node = memnew(T);
	node->set_name(p_name);
	p_parent->add_child(node);
	return node;
}

// One writer of a user file as the game runs it: the node is made as a run starts, and reads its file
// then, as it does at READY; the write is the one the game makes later.
struct Writer {
	const char *name;
	const char *file;
	Node *(*start)(Node *p_root);
	bool (*write)(Node *p_node);
};

const Writer WRITERS[] = {
	{ "save game", "savegame.cfg",
			[](Node *p_root) -> Node * {
				add_idle_node<SkyCycle>(p_root, "SkyCycle");
				return add_node<SaveSystem>(p_root, "SaveSystem");
			},
			[](Node *p_node) { return Object::cast_to<SaveSystem>(p_node)->save_now(); } },
	{ "player settings", "settings.cfg",
			[](Node *p_root) -> Node * {
				Player *player = add_idle_node<Player>(p_root, "Player");
				player->load_settings();
				return player;
			},
			[](Node *p_node) { return Object::cast_to<Player>(p_node)->save_settings(); } },
	{ "pause menu settings", "settings.cfg",
			[](Node *p_root) -> Node * { return add_node<PauseMenu>(p_root, "PauseMenu"); },
			[](Node *p_node) { return Object::cast_to<PauseMenu>(p_node)->save_settings(); } },
	{ "fishing records", "fishing_records.cfg",
			[](Node *p_root) -> Node * { return add_node<FishingSystem>(p_root, "FishingSystem"); },
			[](Node *p_node) { return Object::cast_to<FishingSystem>(p_node)->save_records(); } },
	{ "installed-version record", "installed_version.json",
			[](Node *p_root) -> Node * {
				UpdateManager *manager = add_node<UpdateManager>(p_root, "UpdateManager");
				manager->remote_version = "0.2.2";
				manager->remote_version_code = 202;
				return manager;
			},
			[](Node *p_node) { return Object::cast_to<UpdateManager>(p_node)->write_installed_version(); } },
};

enum Fault {
	NO_SPACE,
	FOLDER_IN_PLACE,
	READ_ONLY_FOLDER,
	UNREADABLE_FILE,
};

const struct {
	Fault fault;
	const char *name;
} FAULTS[] = {
	{ NO_SPACE, "no space left" },
	{ FOLDER_IN_PLACE, "a folder in the file's place" },
	{ READ_ONLY_FOLDER, "a read-only user folder" },
	{ UNREADABLE_FILE, "a file that cannot be read" },
};

} // namespace

class UserFileFaultsTest : public GameTest {
protected:
	// A run of the game of its own over p_user, as a new start of the program is.
	struct Run {
		standin::TestTree tree;
		Node *root = nullptr;

		Run() {
			root = memnew(Node3D);
			root->set_name("Main");
			tree.add(root);
		}
	};

	std::string fresh_user_folder(int p_case) {
		const std::string user = temp_dir() + "/user_" + std::to_string(p_case);
		std::filesystem::remove_all(user);
		std::filesystem::create_directories(user);
		standin::set_user_root(user);
		return user;
	}
};

TEST_F(UserFileFaultsTest, AFailedWriteKeepsTheOldFileWholeAndSaysSoOnce) {
	int case_index = 0;
	for (const Writer &writer : WRITERS) {
		for (const auto &fault : FAULTS) {
			SCOPED_TRACE(std::string(writer.name) + ", " + fault.name);
			const std::string user = fresh_user_folder(case_index++);
			const std::string target = user + "/" + writer.file;
			{
				Run first;
				ASSERT_TRUE(writer.write(writer.start(first.root)));
			}
			const std::string before = read_all(target);
			ASSERT_FALSE(before.empty());

			if (fault.fault == FOLDER_IN_PLACE) {
				std::filesystem::remove(target);
				std::filesystem::create_directories(target);
				std::ofstream(target + "/kept") << "player's own";
			} else if (fault.fault == READ_ONLY_FOLDER) {
				chmod(user.c_str(), 0555);
			} else if (fault.fault == UNREADABLE_FILE) {
				chmod(target.c_str(), 0);
			}
			ChildResult child;
			{
				Run second;
				child = run_in_child([&] {
					if (fault.fault == NO_SPACE ? !limit_file_size(8) : !obey_file_modes()) {
						_exit(3);
					}
					return writer.write(writer.start(second.root));
				});
			}
			chmod(user.c_str(), 0755);
			if (fault.fault == UNREADABLE_FILE) {
				chmod(target.c_str(), 0644);
			}

			ASSERT_TRUE(child.finished);
			EXPECT_FALSE(child.wrote);
			if (fault.fault == FOLDER_IN_PLACE) {
				EXPECT_TRUE(std::filesystem::is_directory(target));
				EXPECT_EQ(read_all(target + "/kept"), "player's own");
			} else {
				EXPECT_EQ(read_all(target), before);
			}
			EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
			EXPECT_FALSE(std::filesystem::exists(target + ".bad"));
			int naming = 0;
			for (const std::string &w : child.warnings) {
				naming += w.find(std::string("user://") + writer.file) != std::string::npos;
			}
			EXPECT_EQ(naming, 1);
			EXPECT_EQ(child.warnings.size(), 1u) << (child.warnings.empty() ? "" : child.warnings[0]);
		}
	}
}

TEST_F(UserFileFaultsTest, TwoReadersOfOneUnreadableFileWarnOnceAndNeitherWritesIt) {
	const std::string user = fresh_user_folder(0);
	std::filesystem::create_directories(user + "/settings.cfg");
	standin::clear_warnings();
	{
		Run run;
		PauseMenu *menu = Object::cast_to<PauseMenu>(WRITERS[2].start(run.root));
		Player *player = Object::cast_to<Player>(WRITERS[1].start(run.root));
		menu->on_volume_changed(0.3);
		EXPECT_FALSE(menu->save_settings());
		EXPECT_FALSE(player->save_settings());
	}
	EXPECT_TRUE(std::filesystem::is_directory(user + "/settings.cfg"));
	EXPECT_FALSE(std::filesystem::exists(user + "/settings.cfg.tmp"));
	ASSERT_EQ(standin::warnings().size(), 1u);
	EXPECT_NE(standin::warnings()[0].text.find("user://settings.cfg"), std::string::npos);
}
