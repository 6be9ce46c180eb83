// The C-interface loader and mirkel_host --abi-check on the fixture library, which registers through the
// interface alone and goes wrong in the way MIRKEL_ABI_FIXTURE_CASE names.

#include "class_record.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// The process's own environment, which run() copies for each child with one variable replaced.
extern char **environ;

namespace {

// What a child left behind. The exit code stays -1 when the program could not be started, and a
// death by signal is stored as 128 plus the signal number, so one number tells these ends apart.
struct ProcessRun {
	int exit_code = -1;
	std::string out;
	std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing output file looks the same
// as a silent program.
std::string read_all(const std::string &p_path) {
	std::ifstream file(p_path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// An unset and an empty MIRKEL_TEST_TMP both fall back to /tmp. The error code keeps
// create_directories from throwing, so a directory that cannot be made only shows when run() needs
// its files there.
std::string temp_dir() {
	const char *base = getenv("MIRKEL_TEST_TMP");
	const std::filesystem::path dir = std::filesystem::path(base && base[0] ? base : "/tmp") / "abi";
	std::error_code error;
	std::filesystem::create_directories(dir, error);
	return dir.string();
}

// Runs a program with the fixture case in its environment, its output kept in files.
ProcessRun run(const std::vector<std::string> &p_arguments, const std::string &p_case) {
	// The process id keeps test processes running side by side out of each other's files. Runs
	// within one process follow one another, so two with the same case can share a name.
	const std::string base = temp_dir() + "/abi_run_" + std::to_string(getpid()) + "_" + p_case;
	const std::string out_path = base + ".out";
	const std::string err_path = base + ".err";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Files take the output instead of pipes, so a child that prints a lot cannot block on a full
	// pipe while the parent sits in waitpid.
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	std::vector<std::string> environment;
	for (char **variable = environ; *variable; variable++) {
		// A setting inherited from the caller is left out, otherwise the child would hold two
		// entries of the same name and might read the wrong one. Searching backwards from position
		// 0 makes this a plain prefix test.
		if (std::string(*variable).rfind("MIRKEL_ABI_FIXTURE_CASE=", 0) != 0) {
			environment.push_back(*variable);
		}
	}
	environment.push_back("MIRKEL_ABI_FIXTURE_CASE=" + p_case);
	// Both arrays only point into the strings of p_arguments and environment. The environment must
	// be complete before its pointers are taken, since a later push_back could move the strings.
	// Each array ends with a null pointer, as posix_spawn requires.
	std::vector<char *> argv, envp;
	for (const std::string &argument : p_arguments) {
		argv.push_back(const_cast<char *>(argument.c_str()));
	}
	argv.push_back(nullptr);
	for (const std::string &variable : environment) {
		envp.push_back(const_cast<char *>(variable.c_str()));
	}
	envp.push_back(nullptr);
	ProcessRun result;
	pid_t pid = 0;
	// No PATH search happens here, so the first argument has to be a path to the program. Errors
	// come back as the return value, not through errno.
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		ADD_FAILURE() << "cannot start " << p_arguments[0];
		return result;
	}
	int status = 0;
	waitpid(pid, &status, 0);
	// A child killed by signal 11, for example, gives 139, which no caller here mistakes for the
	// expected 0 or 1.
	result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	result.out = read_all(out_path);
	result.err = read_all(err_path);
	remove(out_path.c_str());
	remove(err_path.c_str());
	return result;
}

// Picks the lines whose first field is p_kind and returns their second field, so "phase", a tab
// and "the entry call" gives "the entry call". A line with the kind alone adds an empty string and
// so can still be counted.
std::vector<std::string> lines_of(const std::string &p_text, const std::string &p_kind) {
	std::vector<std::string> found;
	std::istringstream lines(p_text);
	for (std::string line; std::getline(lines, line);) {
		const std::vector<std::string> fields = abi_record::split_fields(line);
		if (fields[0] == p_kind) {
			found.push_back(fields.size() > 1 ? fields[1] : std::string());
		}
	}
	return found;
}

// Rebuilds the registry from the loader's output. Phase and end lines tell of progress and are
// kept from the reader. A refused line fails the test, but reading goes on, so later errors are
// reported too.
abi_record::Registry record_of(const std::string &p_text) {
	abi_record::RecordReader reader;
	std::istringstream lines(p_text);
	for (std::string line; std::getline(lines, line);) {
		const std::string kind = abi_record::split_fields(line)[0];
		std::string error;
		if (kind != "phase" && kind != "end" && !reader.read(line, error)) {
			ADD_FAILURE() << error;
		}
	}
	return reader.registry();
}

std::string members_text(const abi_record::Registry &p_registry) {
	char *buffer = nullptr;
	size_t size = 0;
	FILE *stream = open_memstream(&buffer, &size);
	abi_record::print_classes(stream, p_registry, true);
	// The buffer and its size are only final once the stream is closed. The buffer is then the
	// caller's to free.
	fclose(stream);
	std::string text(buffer, size);
	free(buffer);
	return text;
}

} // namespace

TEST(AbiLoader, RecordsEveryRegistrationOfTheFixture) {
	const ProcessRun loaded = run({ MIRKEL_ABI_LOADER, MIRKEL_ABI_FIXTURE }, "");
	// A failed run ends the test here, since comparing its partial record would only bury the
	// cause printed in err.
	ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
	EXPECT_EQ(loaded.err, "");
	EXPECT_EQ(members_text(record_of(loaded.out)),
			"Lamp Node3D\n"
			"  level SCENE, abstract\n"
			"  method set_lit(lit: bool, fade: float = 0.5, label: String = \"porch\")\n"
			"  method get_lit() -> bool const\n"
			"  method set_brightness(brightness: float)\n"
			"  method get_brightness() -> float const\n"
			"  method flash(target: Node3D, mode: int = -1, at: Vector3 = Vector3(0, 2.5, -1))\n"
			"  property brightness: float (set_brightness, get_brightness) hint 1 \"0,1,0.01\"\n"
			"  signal switched(by: Node3D)\n"
			"  constant Lamp.Mode.MODE_STEADY = 0\n"
			"  constant Lamp.Mode.MODE_FLICKER = 1\n"
			"  overrides _process\n"
			"Lantern Lamp\n"
			"  level SCENE\n"
			"  overrides _process\n");
}

TEST(AbiLoader, RunsTheLevelsInTheEnginesOrder) {
	const ProcessRun loaded = run({ MIRKEL_ABI_LOADER, MIRKEL_ABI_FIXTURE }, "");
	ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
	const std::vector<std::string> expected = {
		"static initialization",
		"the entry call",
		"initialization level CORE",
		"initialization level SERVERS",
		"initialization level SCENE",
		"the engine's questions for virtual methods",
		"deinitialization level SCENE",
		"deinitialization level SERVERS",
		"deinitialization level CORE",
		"unloading",
	};
	// Comparing whole vectors catches a missing, an extra and a misplaced phase alike.
	// Deinitialization walks the levels backwards, from SCENE to CORE.
	EXPECT_EQ(lines_of(loaded.out, "phase"), expected);
	EXPECT_EQ(lines_of(loaded.out, "end").size(), 1u);
}

TEST(AbiCheck, RefusesALibraryThatDoesNotLoadCleanly) {
	const std::string fixture = MIRKEL_ABI_FIXTURE;
	struct Case {
		const char *fixture_case;
		std::string expected;
	};
	const Case cases[] = {
		{ "global_string", "crashed during static initialization of " + fixture },
		{ "crash_at_unload", "crashed during unloading of " + fixture },
		{ "twice", "class Lamp is registered twice" },
		{ "method_twice", "method Lamp::set_lit is bound twice" },
		{ "core_level", "class Lamp derives from Node3D, which the engine does not have yet at level CORE" },
		{ "base_after", "class Lamp is registered after Lantern, which derives from it" },
		{ "base_first", "class Lamp is withdrawn before Lantern, which derives from it" },
		{ "kept", "class Lamp is still registered after deinitialization" },
		{ "leak", "the library left 1 strings, names or variants undestroyed when it unloaded" },
		{ "bad_setter", "property Lamp.brightness: its setter set_glow is not a method of the class" },
		{ "setter_arguments", "property Lamp.brightness: its setter set_lit takes 3 arguments, not 1" },
		{ "singleton", fixture + " called global_get_singleton during initialization level SCENE, which the loader does not offer" },
		{ "builtin", fixture + " called String.to_upper during initialization level SCENE, which the loader does not offer" },
		{ "refuse", "the entry function of " + fixture + " refused to load, and nothing was registered: This fixture refuses every engine." },
		// It loads cleanly, but it is not the game.
		{ "", "first difference: class 1: is Lamp in the library, Interactable in the stand-in build" },
	};
	for (const Case &c : cases) {
		const ProcessRun checked = run({ MIRKEL_HOST, "--abi-check", fixture }, c.fixture_case);
		// Exit code 1 is a reported refusal. A host brought down by the library's crash would give
		// 128 or more, so the two crash cases also show that the host outlives it.
		EXPECT_EQ(checked.exit_code, 1) << c.fixture_case << "\n"
										<< checked.err;
		// The host's own line says why, after whatever the library and the engine printed.
		const size_t verdict = checked.err.rfind("mirkel_host: --abi-check: ");
		// The search below needs a real starting position. Without one the whole test stops, and
		// the remaining cases do not run.
		ASSERT_NE(verdict, std::string::npos) << c.fixture_case << "\n"
											  << checked.err;
		// Searching from the verdict onwards keeps a matching text printed earlier from passing
		// the case.
		EXPECT_NE(checked.err.find(c.expected, verdict), std::string::npos) << c.fixture_case << "\n"
																			<< checked.err;
	}
}
