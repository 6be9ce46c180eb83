// Runs the game headless: loads the extension through the project's .gdextension file, instances the
// main scene and steps it at 60 frames per second.

#include "abi_check.hpp"
#include "input_script.hpp"
#include "numbers.hpp"
#include "query_values.hpp"
#include "screenshot.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/json.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <standin/harness.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Goes to stdout for --help, and to stderr below the error message when an option is malformed, so
// the output of a script's queries is never mixed with it. The raw string prints exactly as laid
// out here.
const char *const USAGE = R"(Usage: mirkel_host [options]

Runs the game headless from its project folder.

Options:
  --frames N                  frames to run at 60 per second (default 0)
  --project DIR               the project folder (default: the game folder of this build)
  --user-dir DIR              the user:// folder (default: the per-user data folder of the game)
  --engine-version X.Y.Z      the engine version announced to the extension (default 4.3.0)
  --editor                    run with the editor hint on
  --release                   run as a release build: no debug build, the "release" feature instead of
                              "debug" (the library is still this build's)
  --classes                   print the extension's classes as "Name Base" in registration order, then exit
  --missing-classes           after the frames, print "missing: Class" for every class of the extension of
                              which no node in the tree is an instance, and exit 1 when any is missing
  --dump-tree FILE            after the frames and queries, write every node of the tree to FILE, one line
                              each: its path, class, and the state a frame changes (transform and
                              visibility of 3D nodes, visibility and position of 2D ones, texts)
  --get NODEPATH PROPERTY     after the frames, print a property of a node of the main scene
  --call NODEPATH METHOD [ARG ...]
                              after the frames, call a method; each ARG is a JSON value
  --call-at FRAME NODEPATH METHOD [ARG ...]
                              call a method before frame FRAME (counted from 0; FRAME equal to --frames
                              calls it after the last frame, before the other queries)
  --screenshot FILE           at the end of the run, write the current camera's picture as a PNG
  --camera X,Y,Z:TX,TY,TZ     for --screenshot, a camera at X,Y,Z looking at TX,TY,TZ when the scene
                              has no current camera
  --input FILE                timed key, action, mouse and joypad input, applied before the frames it names
  --close                     after the frames and queries, ask the window to close, as its close
                              button does: the game gets its close request and quits through its own path
  --abi-check LIBRARY         load LIBRARY through the engine's C interface alone, print its classes as
                              --classes does, and compare what it registers with this project's build;
                              exit 1 with the first difference
  --members                   with --abi-check, also print each class's methods, properties, signals
                              and constants
  --help                      print this text

Queries run in the order given, each printing one JSON line. NODEPATH is relative to the main scene's
root, e.g. Terrain or Homestead/Chest.
)";

// One --get or --call. The arguments stay as the raw text of the command line until run_query,
// because only there are the node's class and the method's argument types known, and the typed
// digits are still needed to check integers.
struct Query {
	bool is_call = false;
	std::string node;
	std::string name;
	std::vector<std::string> arguments;
};

// A call made before a frame of the run.
struct TimedCall {
	// Counted from 0 and at most Options::frames; a value equal to Options::frames means after the
	// last frame.
	int frame = 0;
	Query query;
};

// Filled by parse_options and only read by run. An empty project_dir, user_dir, abi_library or
// dump_tree_path means that the option was not given; run then picks a default folder or leaves
// that step out.
struct Options {
	// With 0 no frame is stepped, but the main scene still enters the tree and the queries still
	// run.
	int frames = 0;
	std::string project_dir;
	std::string user_dir;
	standin::EngineVersion version;
	bool editor = false;
	bool release = false;
	bool classes = false;
	bool missing_classes = false;
	std::string abi_library;
	bool abi_members = false;
	std::string dump_tree_path;
	bool close = false;
	std::vector<Query> queries;
	std::vector<TimedCall> timed_calls;
	// Playing the script moves a position inside it even through a const reference, so one Options
	// serves one run from its first frame on.
	host::InputScript input;
	// Kept beside the parsed script because action names are checked long after parsing, and that
	// error message has to name the file again.
	std::string input_path;
	host::ScreenshotOptions screenshot;
};

// Needs a third character, so a bare "--" does not count, and neither do "-5" or "-h": after
// --call they are taken as arguments.
bool starts_with_dashes(const std::string &p_arg) {
	return p_arg.size() > 2 && p_arg[0] == '-' && p_arg[1] == '-';
}

// Empty when p_text is a version such as 4.3.0 (each part 0 to 1000), else why not.
std::string parse_version(const std::string &p_text, standin::EngineVersion &r_version) {
	// Cuts the text at its dots, one part per pass. r_version is written only after all three
	// parts have passed, so a bad version leaves the caller's value as it was.
	long long parts[3] = { 0, 0, 0 };
	size_t start = 0;
	for (int i = 0; i < 3; i++) {
		size_t dot = p_text.find('.', start);
		bool last = i == 2;
		if ((dot == std::string::npos) != last) {
			return "'" + p_text + "' is not of the form X.Y.Z";
		}
		std::string piece = p_text.substr(start, last ? std::string::npos : dot - start);
		// The digit test comes first, so a sign or a space inside a part is refused: "4.-3.0"
		// stops at "-3". An empty part, as in "4..0", has no wrong character and is left to
		// read_whole_number.
		const std::string reason = piece.find_first_not_of("0123456789") == std::string::npos ? host::read_whole_number(piece, 0, 1000, parts[i]) : "is not a whole number";
		if (!reason.empty()) {
			return "part '" + piece + "' " + reason;
		}
		start = dot + 1;
	}
	r_version.major = int(parts[0]);
	r_version.minor = int(parts[1]);
	r_version.patch = int(parts[2]);
	return std::string();
}

// Reads a call's node, method and JSON arguments from p_argv after r_index; the arguments run up to the
// next option (a negative number is an argument, not an option).
bool read_call(int p_argc, char **p_argv, int &r_index, Query &r_query) {
	// r_index stands on the word before the node path, and two more words must follow it: at index
	// 3 the words 4 and 5 are needed, so p_argc must be at least 6. On return it stands on the
	// last word used, and the caller's loop steps past that.
	if (r_index + 2 >= p_argc) {
		return false;
	}
	r_query.is_call = true;
	r_query.node = p_argv[++r_index];
	r_query.name = p_argv[++r_index];
	// Looks at the next word before taking it, so the option that ends the list is left for
	// parse_options. A JSON string starts with its quote, so text such as "--x" in JSON quotes is
	// still an argument.
	while (r_index + 1 < p_argc && !starts_with_dashes(p_argv[r_index + 1])) {
		r_query.arguments.push_back(p_argv[++r_index]);
	}
	return true;
}

// Exits with 0 after printing the usage for --help, 2 for a malformed command line; -1 to go on.
int parse_options(int p_argc, char **p_argv, Options &r_options) {
	// Returns the exit code as well as printing, so a caller can report and leave in one
	// statement.
	auto fail = [](const std::string &p_message) {
		fprintf(stderr, "mirkel_host: %s\n%s", p_message.c_str(), USAGE);
		return 2;
	};
	for (int i = 1; i < p_argc; i++) {
		const std::string arg = p_argv[i];
		// Takes the word after the option and moves i onto it, so the loop does not read the value
		// as an option. The word is taken as it stands, even when it begins with dashes. False
		// means the command line ended.
		auto value = [&](const char *p_what, std::string &r_value) {
			if (i + 1 >= p_argc) {
				return false;
			}
			r_value = p_argv[++i];
			(void)p_what;
			return true;
		};
		std::string v;
		// Acts as soon as it is reached: a malformed option before it still fails with 2, and
		// anything after it is not looked at.
		if (arg == "--help" || arg == "-h") {
			fputs(USAGE, stdout);
			return 0;
		} else if (arg == "--frames") {
			long long frames = 0;
			if (!value("N", v)) {
				return fail("--frames needs a number of frames");
			}
			const std::string reason = host::read_whole_number(v, 0, INT_MAX, frames);
			if (!reason.empty()) {
				return fail("--frames: '" + v + "' " + reason);
			}
			r_options.frames = int(frames);
		} else if (arg == "--project") {
			if (!value("DIR", r_options.project_dir)) {
				return fail("--project needs a folder");
			}
		} else if (arg == "--user-dir") {
			if (!value("DIR", r_options.user_dir) || r_options.user_dir.empty()) {
				return fail("--user-dir needs a folder");
			}
		} else if (arg == "--engine-version") {
			if (!value("X.Y.Z", v)) {
				return fail("--engine-version needs a version such as 4.3.0");
			}
			const std::string reason = parse_version(v, r_options.version);
			if (!reason.empty()) {
				return fail("--engine-version needs a version such as 4.3.0: " + reason);
			}
		} else if (arg == "--input") {
			std::string error;
			if (!value("FILE", v)) {
				return fail("--input needs a file");
			}
			// The script is read while the options are parsed, so a bad line stops the program
			// before the engine starts. The message already holds the path and line, and the usage
			// text is left out because the options themselves were well formed.
			if (!r_options.input.load(v, error)) {
				fprintf(stderr, "mirkel_host: --input %s\n", error.c_str());
				return 2;
			}
			r_options.input_path = v;
		} else if (arg == "--editor") {
			r_options.editor = true;
		} else if (arg == "--release") {
			r_options.release = true;
		} else if (arg == "--classes") {
			r_options.classes = true;
		} else if (arg == "--missing-classes") {
			r_options.missing_classes = true;
		} else if (arg == "--abi-check") {
			if (!value("LIBRARY", r_options.abi_library) || r_options.abi_library.empty()) {
				return fail("--abi-check needs a library");
			}
		} else if (arg == "--members") {
			r_options.abi_members = true;
		} else if (arg == "--dump-tree") {
			if (!value("FILE", r_options.dump_tree_path)) {
				return fail("--dump-tree needs a file");
			}
		} else if (arg == "--close") {
			r_options.close = true;
		} else if (arg == "--get") {
			Query query;
			if (!value("NODEPATH", query.node) || !value("PROPERTY", query.name)) {
				return fail("--get needs a node path and a property name");
			}
			r_options.queries.push_back(query);
		} else if (arg == "--call") {
			Query query;
			if (!read_call(p_argc, p_argv, i, query)) {
				return fail("--call needs a node path and a method name");
			}
			r_options.queries.push_back(query);
		} else if (arg == "--call-at") {
			TimedCall call;
			long long frame = 0;
			// The order of the two tests matters: value takes FRAME and moves i onto it, and
			// read_call then starts from there.
			if (!value("FRAME", v) || !read_call(p_argc, p_argv, i, call.query)) {
				return fail("--call-at needs a frame, a node path and a method name");
			}
			const std::string reason = host::read_whole_number(v, 0, INT_MAX, frame);
			if (!reason.empty()) {
				return fail("--call-at: frame '" + v + "' " + reason);
			}
			call.frame = int(frame);
			r_options.timed_calls.push_back(call);
		} else if (arg == "--screenshot") {
			if (!value("FILE", r_options.screenshot.file) || r_options.screenshot.file.empty()) {
				return fail("--screenshot needs a file name");
			}
		} else if (arg == "--camera") {
			if (!value("X,Y,Z:TX,TY,TZ", v) || !host::parse_camera(v, r_options.screenshot)) {
				return fail("--camera needs a position and a target such as 0,2,8:0,1,0");
			}
		} else {
			return fail("unknown option " + arg);
		}
	}
	// Checked after the loop because --frames may come later on the command line than --call-at.
	// With --frames 60, frame 60 is accepted and 61 is refused.
	for (const TimedCall &call : r_options.timed_calls) {
		if (call.frame > r_options.frames) {
			return fail("--call-at " + std::to_string(call.frame) + " comes after the last frame of a run of " + std::to_string(r_options.frames));
		}
	}
	// Calls for the same frame keep the order they were given in.
	std::stable_sort(r_options.timed_calls.begin(), r_options.timed_calls.end(), [](const TimedCall &p_a, const TimedCall &p_b) { return p_a.frame < p_b.frame; });
	return -1;
}

// Creates each missing folder along the path, from the outermost in. For "/a/b" the first piece is
// empty and skipped, then "/a" and "/a/b" are made. A folder that already exists is no error.
bool make_dirs(const std::string &p_path) {
	if (p_path.empty()) {
		return false;
	}
	std::string partial;
	size_t start = 0;
	while (start <= p_path.size()) {
		size_t slash = p_path.find('/', start);
		if (slash == std::string::npos) {
			slash = p_path.size();
		}
		partial = p_path.substr(0, slash);
		if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
			return false;
		}
		start = slash + 1;
	}
	// mkdir also reports EEXIST when a plain file has that name, so the finished path is checked
	// to be a folder.
	struct stat info;
	return stat(p_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// realpath resolves links and relative parts but needs the path to exist, so an empty result means
// it could not be resolved. A folder that is to be created has to be made before it is passed
// here.
std::string absolute_path(const std::string &p_path) {
	char resolved[PATH_MAX];
	if (realpath(p_path.c_str(), resolved)) {
		return resolved;
	}
	return std::string();
}

// The engine's per-user data folder: $XDG_DATA_HOME (or ~/.local/share)/godot/app_userdata/<name>.
std::string default_user_dir() {
	// Reads the game's name from the project settings, so these must be loaded before the call.
	std::string base;
	const char *xdg = getenv("XDG_DATA_HOME");
	// A relative XDG_DATA_HOME is ignored, so the folder does not depend on where the host was
	// started.
	if (xdg && xdg[0] == '/') {
		base = xdg;
	} else {
		const char *home = getenv("HOME");
		// An unset HOME and an empty one are treated alike; otherwise an empty one would put the
		// data under the root folder.
		base = std::string(home && home[0] ? home : "/tmp") + "/.local/share";
	}
	String name = ProjectSettings::get_singleton()->get_setting("application/config/name", String());
	std::string safe = name.strip_edges().utf8().get_data();
	// Makes one folder name out of the title: "Day: One?" becomes "Day_ One_". Going byte by byte
	// is fine for UTF-8, since the bytes of its longer characters never equal these ASCII ones.
	for (char &c : safe) {
		if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
			c = '_';
		}
	}
	// "." and ".." would name app_userdata itself or its parent instead of a folder of the game's
	// own.
	if (safe.empty() || safe == "." || safe == "..") {
		safe = "[unnamed project]";
	}
	return base + "/godot/app_userdata/" + safe;
}

// Copies the bytes, because the buffer that utf8() returns lives only until the end of the
// expression.
std::string to_utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// p_result goes into the line unquoted, so it must already be JSON: "null" or the output of
// to_json. The node, name and error are quoted here, and the error key appears only when there is
// an error.
std::string query_line(const Query &p_query, const std::string &p_result, const std::string &p_error) {
	std::string line = "{\"node\": " + host::json_quote(p_query.node) + ", \"name\": " + host::json_quote(p_query.name) + ", \"result\": " + p_result;
	if (!p_error.empty()) {
		line += ", \"error\": " + host::json_quote(p_error);
	}
	return line + "}\n";
}

// What went wrong with a call, in words; empty when it ran.
std::string call_error_text(const Query &p_query, const std::string &p_class, const MethodBind *p_bind, const Object::CallError &p_error, const std::vector<Variant> &p_arguments) {
	switch (p_error.error) {
		case Object::CallError::CALL_OK:
			return std::string();
		case Object::CallError::CALL_ERROR_INVALID_METHOD:
			return p_class + " has no method " + p_query.name;
		case Object::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Object::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS: {
			// Default arguments are optional, so the least is the full count minus the defaults.
			// Three arguments with one default read "2 to 3 arguments"; one without a default
			// reads "1 argument".
			const int most = p_bind ? p_bind->argument_count : 0;
			const int least = p_bind ? most - int(p_bind->default_arguments.size()) : 0;
			std::string expected = least == most ? std::to_string(most) : std::to_string(least) + " to " + std::to_string(most);
			expected += most == 1 && least == most ? " argument" : " arguments";
			return p_query.name + " takes " + expected + ", got " + std::to_string(p_arguments.size());
		}
		case Object::CallError::CALL_ERROR_INVALID_ARGUMENT: {
			// The index counts from 0 and is printed from 1. The cast turns a negative index into
			// a huge one, so the single comparison covers both ends of the list, and an index
			// outside it is reported as nil.
			const Variant::Type given = size_t(p_error.argument) < p_arguments.size() ? p_arguments[size_t(p_error.argument)].get_type() : Variant::NIL;
			return "argument " + std::to_string(p_error.argument + 1) + " of " + p_query.name + " is " + to_utf8(Variant::get_type_name(given)) + ", expected " + to_utf8(Variant::get_type_name(p_error.expected));
		}
		case Object::CallError::CALL_ERROR_INSTANCE_IS_NULL:
			break;
	}
	return p_query.name + " cannot be called on " + p_class;
}

// Prints one JSON line; false when the query could not run.
bool run_query(Node *p_scene, const Query &p_query) {
	Node *node = p_scene->get_node_or_null(NodePath(String::utf8(p_query.node.c_str())));
	if (!node) {
		fputs(query_line(p_query, "null", "node not found").c_str(), stdout);
		return false;
	}
	const StringName name(String::utf8(p_query.name.c_str()));
	const std::string class_name = to_utf8(node->get_class());
	if (!p_query.is_call) {
		// Asked first so that a misspelled property is reported as an error rather than printed as
		// a null value.
		if (!ClassDB::has_property(node->get_class(), name)) {
			fputs(query_line(p_query, "null", class_name + " has no property " + p_query.name).c_str(), stdout);
			return false;
		}
		fputs(query_line(p_query, host::to_json(node->get(name)), "").c_str(), stdout);
		return true;
	}

	std::vector<Variant> arguments;
	// May be null for a name the class does not bind. The arguments then go through as parsed, and
	// the call itself reports what is wrong.
	MethodBind *bind = ClassDB::get_method(node->get_class(), name);
	Ref<JSON> json;
	json.instantiate();
	for (size_t i = 0; i < p_query.arguments.size(); i++) {
		if (json->parse(String::utf8(p_query.arguments[i].c_str())) != OK) {
			fputs(query_line(p_query, "null", "argument " + std::to_string(i + 1) + " is not a JSON value: " + to_utf8(json->get_error_message())).c_str(), stdout);
			return false;
		}
		Variant value = json->get_data();
		// Arguments beyond the declared ones are passed on unchanged, so that the call can report
		// the wrong count.
		if (bind && i < bind->argument_types.size()) {
			value = host::adapt_argument(value, bind->argument_types[i]);
		}
		std::string range_error;
		// The original text goes along with the value because a double cannot hold every 64-bit
		// integer: 9007199254740993 would turn into 9007199254740992. Reading argument_types at i
		// here relies on argument_ranges being no longer than argument_types.
		if (bind && i < bind->argument_ranges.size() && bind->argument_types[i] == Variant::INT &&
				!host::integer_argument(p_query.arguments[i], value, bind->argument_ranges[i].min, bind->argument_ranges[i].max, value, range_error)) {
			fputs(query_line(p_query, "null", "argument " + std::to_string(i + 1) + " of " + p_query.name + ", " + p_query.arguments[i] + ", " + range_error).c_str(), stdout);
			return false;
		}
		arguments.push_back(value);
	}
	// The pointers are collected only once the argument list is complete, since a vector that
	// grows may move its elements. They must not outlive arguments.
	std::vector<const Variant *> pointers;
	for (const Variant &v : arguments) {
		pointers.push_back(&v);
	}
	Object::CallError error;
	Variant result = node->call_with(name, pointers.data(), int(pointers.size()), error);
	const std::string message = call_error_text(p_query, class_name, bind, error, arguments);
	fputs(query_line(p_query, message.empty() ? host::to_json(result) : "null", message).c_str(), stdout);
	return message.empty();
}

// Where the world stands: " day=D time=T weather=W" from the sky and " todo=DONE/TOTAL" from the day's
// list, each only when its node is in the scene.
std::string world_summary(Node *p_scene) {
	std::string summary;
	if (!p_scene) {
		return summary;
	}
	char text[96];
	if (Node *sky = p_scene->get_node_or_null(NodePath("SkyCycle"))) {
		snprintf(text, sizeof(text), " day=%d time=%.4f weather=%d", int(sky->call("get_day_count")), double(sky->get("time_of_day")), int(sky->call("get_weather")));
		summary += text;
	}
	if (Node *director = p_scene->get_node_or_null(NodePath("GameDirector"))) {
		// The daily serial: the day, then ";type,count,target" per task.
		const PackedStringArray pieces = String(director->call("get_daily_serial")).split(";", false);
		int done = 0;
		for (int64_t i = 1; i < pieces.size(); i++) {
			const PackedStringArray parts = pieces[i].split(",");
			done += parts.size() == 3 && parts[1].to_int() >= parts[2].to_int() ? 1 : 0;
		}
		snprintf(text, sizeof(text), " todo=%d/%d", done, pieces.is_empty() ? 0 : int(pieces.size() - 1));
		summary += text;
	}
	return summary;
}

// Every node from p_root down, internal children included, in tree order (a node before its children,
// children by index).
template <class F>
void for_each_node(Node *p_root, const F &p_visit) {
	// Uses its own stack instead of recursion. Children are pushed last to first, so the first one
	// comes off next, and its whole branch is visited before its sibling. A root R with children A
	// and B, where A has a child A1, gives R, A, A1, B.
	std::vector<Node *> pending = { p_root };
	while (!pending.empty()) {
		Node *node = pending.back();
		pending.pop_back();
		p_visit(node);
		for (int i = node->get_child_count(true) - 1; i >= 0; i--) {
			pending.push_back(node->get_child(i, true));
		}
	}
}

// The extension's classes of which no node below p_root is an instance; a node of a subclass counts
// for each class it derives from, so an abstract base counts through its subclasses.
std::vector<std::string> missing_classes(Node *p_root) {
	std::set<std::string> present;
	for_each_node(p_root, [&present](Node *p_node) {
		// Climbs from the node's class to its parents and stops at the first name already in the
		// set, because whoever put that name there has also recorded everything above it.
		for (StringName name = p_node->get_class(); name != StringName() && present.insert(to_utf8(name)).second;) {
			name = ClassDB::get_parent_class(name);
		}
	});
	std::vector<std::string> missing;
	for (const auto &entry : standin::extension_classes()) {
		if (!present.count(entry.first)) {
			missing.push_back(entry.first);
		}
	}
	return missing;
}

// Floats written by their bits, so two runs compare exactly.
void put_floats(std::string &r_line, const real_t *p_values, int p_count) {
	// A space, eight hex digits and the terminator need 10 bytes. 1.0 is written as 3f800000, and
	// 0.0 and -0.0 differ in the dump although they compare equal as numbers.
	char text[16];
	for (int i = 0; i < p_count; i++) {
		uint32_t bits;
		static_assert(sizeof(real_t) == sizeof(bits), "single-precision build");
		memcpy(&bits, &p_values[i], sizeof(bits));
		snprintf(text, sizeof(text), " %08x", bits);
		r_line += text;
	}
}

bool dump_tree(Node *p_root, const std::string &p_path) {
	FILE *file = fopen(p_path.c_str(), "w");
	if (!file) {
		fprintf(stderr, "mirkel_host: --dump-tree %s: %s\n", p_path.c_str(), strerror(errno));
		return false;
	}
	for_each_node(p_root, [file](Node *node) {
		std::string line = to_utf8(String(node->get_path())) + " " + to_utf8(node->get_class());
		if (Node3D *spatial = Object::cast_to<Node3D>(node)) {
			const Transform3D t = spatial->get_transform();
			// The three rows of the basis and then the origin, relative to the parent node, so
			// moving a parent changes only the parent's own line.
			const real_t values[12] = { t.basis[0][0], t.basis[0][1], t.basis[0][2], t.basis[1][0], t.basis[1][1], t.basis[1][2],
				t.basis[2][0], t.basis[2][1], t.basis[2][2], t.origin.x, t.origin.y, t.origin.z };
			put_floats(line, values, 12);
			line += spatial->is_visible() ? " shown" : " hidden";
		}
		// Node3D and CanvasItem are separate branches of the class tree, so a node gets at most
		// one shown or hidden. A Control is also a CanvasItem, and its position therefore follows
		// that word.
		if (CanvasItem *item = Object::cast_to<CanvasItem>(node)) {
			line += item->is_visible() ? " shown" : " hidden";
		}
		if (Control *control = Object::cast_to<Control>(node)) {
			const Vector2 position = control->get_position();
			const real_t values[2] = { position.x, position.y };
			put_floats(line, values, 2);
		}
		if (Label *label = Object::cast_to<Label>(node)) {
			line += " \"" + to_utf8(label->get_text()) + "\"";
		}
		if (Label3D *label = Object::cast_to<Label3D>(node)) {
			line += " \"" + to_utf8(label->get_text()) + "\"";
		}
		fprintf(file, "%s\n", line.c_str());
	});
	// Buffered text may be written only on closing, so an error at that point, such as a full
	// disk, also makes the dump fail.
	return fclose(file) == 0;
}

// A counter on one terminal line for long runs. It goes to stderr, apart from the query results on
// stdout.
class Progress {
	bool _shown = false;
	int _total = 0;

public:
	explicit Progress(int p_total)
			: _total(p_total) {
		// Shown only for more than 600 frames, that is over ten seconds of game time, and only on
		// a terminal, so a redirected log gets no carriage returns. A shown counter thus never has
		// a total of 0 to divide by.
		_shown = p_total > 600 && isatty(STDERR_FILENO);
	}
	void update(int p_done) {
		if (_shown && p_done % 60 == 0) {
			// The product is taken in 64 bits because p_done * 100 would overflow an int from
			// frame 21474837 on.
			fprintf(stderr, "\rframe %d/%d (%d%%)", p_done, _total, int(int64_t(p_done) * 100 / _total));
			fflush(stderr);
		}
	}
	void finish() {
		if (_shown) {
			// Covers the counter with blanks and returns to the start of the line, so that later
			// output does not mix with its remains.
			fprintf(stderr, "\r%40s\r", "");
			fflush(stderr);
		}
	}
};

// Sets up the engine, the project, the user folder and the extension in that order, since each
// step uses the ones before it, then plays the scene and answers the queries. The result is the
// process's exit code.
int run(const Options &p_options) {
	standin::initialize_engine();
	standin::set_engine_version(p_options.version);
	standin::set_editor_hint(p_options.editor);
	standin::set_debug_build(!p_options.release);

	const std::string project = absolute_path(p_options.project_dir.empty() ? standin::default_project_dir() : p_options.project_dir);
	if (project.empty()) {
		fprintf(stderr, "mirkel_host: the project folder %s does not exist\n", (p_options.project_dir.empty() ? standin::default_project_dir() : p_options.project_dir).c_str());
		return 1;
	}
	if (!standin::load_project_settings(project)) {
		fprintf(stderr, "mirkel_host: cannot read the project settings of %s\n", project.c_str());
		return 1;
	}
	standin::set_res_root(project);
	// Leaves before a user folder is created or the game's own extension is loaded, so the library
	// under test is examined without either.
	if (!p_options.abi_library.empty()) {
		return host::run_abi_check(p_options.abi_library, project, p_options.abi_members);
	}
	const std::string user_dir = p_options.user_dir.empty() ? default_user_dir() : p_options.user_dir;
	if (!make_dirs(user_dir)) {
		fprintf(stderr, "mirkel_host: cannot create the user folder %s\n", user_dir.c_str());
		return 1;
	}
	// Resolved only now because absolute_path needs the folder to exist, which make_dirs has just
	// ensured.
	standin::set_user_root(absolute_path(user_dir));

	standin::ExtensionLoadResult loaded = standin::load_game_extension(project);
	if (!loaded.ok) {
		fprintf(stderr, "mirkel_host: the game extension did not load: %s\n", loaded.error.c_str());
		return loaded.bad_library_file ? 2 : 1;
	}

	// The actions come with the project; a script that names another would press nothing.
	std::string input_error;
	if (!p_options.input.check_actions(p_options.input_path, input_error)) {
		fprintf(stderr, "mirkel_host: --input %s\n", input_error.c_str());
		standin::unload_game_extension();
		return 2;
	}

	// Needs only the loaded extension: no tree is built and no scene is instanced, so other
	// queries and frames on the same command line are not run.
	if (p_options.classes) {
		for (const auto &entry : standin::extension_classes()) {
			printf("%s %s\n", entry.first.c_str(), entry.second.c_str());
		}
		fflush(stdout);
		standin::unload_game_extension();
		return 0;
	}

	// Holds the first failure: the later steps set it only while it is still 0.
	int exit_code = 0;
	{
		// The inner block destroys the scene's nodes and the packed scene before the extension is
		// unloaded below. Their classes come from that library, and their destructors must run
		// while its code is still in memory.
		standin::TestTree tree;
		host::apply_window_size(tree.root());
		const String main_scene = ProjectSettings::get_singleton()->get_setting("application/run/main_scene", String());
		if (main_scene.is_empty()) {
			fprintf(stderr, "mirkel_host: the project names no main scene (application/run/main_scene)\n");
			return 1;
		}
		Ref<PackedScene> packed = ResourceLoader::get_singleton()->load(main_scene);
		Node *scene = packed.is_valid() ? packed->instantiate() : nullptr;
		if (!scene) {
			fprintf(stderr, "mirkel_host: cannot instance the main scene %s\n", to_utf8(main_scene).c_str());
			return 1;
		}
		// The engine makes the main scene current before it enters the tree, so READY already sees it.
		const uint64_t scene_id = scene->get_instance_id();
		tree.tree()->set_current_scene(scene);
		tree.add(scene);

		// The game may have replaced or freed the scene it started with.
		auto current_scene = [&tree, scene_id]() {
			// The id is looked up instead of keeping the pointer, because the lookup gives null
			// once the starting scene has been freed, where a kept pointer would dangle.
			Node *current = tree.tree()->get_current_scene();
			return current ? current : Object::cast_to<Node>(ObjectDB::get_instance(scene_id));
		};
		// Asks for the scene anew on each query, since an earlier call may have changed it. A
		// missing scene still prints a line, so the output keeps one line per query.
		auto answer = [&](const Query &p_query) {
			Node *current = current_scene();
			if (!current) {
				fputs(query_line(p_query, "null", "the main scene is gone").c_str(), stdout);
			}
			if (!current || !run_query(current, p_query)) {
				exit_code = exit_code ? exit_code : 1;
			}
		};
		size_t next_call = 0;
		auto call_before = [&](int p_frame) {
			// Relies on timed_calls being sorted by frame. next_call outlives each use, so a call
			// is made once: with calls at 0, 0 and 5, frame 0 makes two, frames 1 to 4 none and
			// frame 5 the third.
			for (; next_call < p_options.timed_calls.size() && p_options.timed_calls[next_call].frame <= p_frame; next_call++) {
				answer(p_options.timed_calls[next_call].query);
			}
		};

		Progress progress(p_options.frames);
		int frames = 0;
		// Timed calls come first, then the scripted input, then the step, so the frame sees both.
		// A quit request ends the loop early, and frames then holds the number of steps really
		// made.
		while (frames < p_options.frames && !tree.tree()->is_quit_requested()) {
			call_before(frames);
			p_options.input.apply(frames);
			tree.step(1);
			frames++;
			progress.update(frames);
		}
		progress.finish();
		// Taken before the remaining calls and queries, so a quit that one of those asks for does
		// not count as one during the frames. After a quit during the frames, timed calls not yet
		// reached are dropped.
		const bool quit_during_frames = tree.tree()->is_quit_requested();
		if (quit_during_frames) {
			// The game's own exit code stands before a failed call's.
			exit_code = tree.tree()->get_exit_code() ? tree.tree()->get_exit_code() : exit_code;
		} else {
			// The loop has ended at the full count here, so this makes the calls whose frame
			// equals --frames.
			call_before(frames);
		}

		Node *current = current_scene();
		for (const Query &query : p_options.queries) {
			answer(query);
		}
		// Starts at the tree's root rather than the main scene, so nodes the game added beside its
		// scene are dumped too.
		if (!p_options.dump_tree_path.empty() && !dump_tree(tree.root(), p_options.dump_tree_path)) {
			exit_code = exit_code ? exit_code : 1;
		}
		// The close request comes after the queries, so a run can set the world up and then quit as a
		// player closing the window would.
		if (p_options.close && !quit_during_frames) {
			tree.tree()->_standin_request_close();
			// A game may answer the close request without quitting; its exit code is then not
			// read. An earlier failure also stands before it.
			if (tree.tree()->is_quit_requested() && exit_code == 0) {
				exit_code = tree.tree()->get_exit_code();
			}
		}
		// Reached with or without --screenshot, so take_screenshot has to cope with an empty file
		// name. It comes after the close request and shows what the game did in response.
		if (!host::take_screenshot(tree.root(), p_options.screenshot)) {
			exit_code = exit_code ? exit_code : 1;
		}
		if (p_options.missing_classes) {
			const std::vector<std::string> missing = missing_classes(tree.root());
			for (const std::string &name : missing) {
				printf("missing: %s\n", name.c_str());
			}
			if (!missing.empty()) {
				exit_code = exit_code ? exit_code : 1;
			}
		}
		fflush(stdout);
		// Uses the frames really stepped, not the number asked for: 90 steps print
		// simulated=1.50s, even when --frames was higher and the game quit early.
		printf("frames=%d simulated=%.2fs nodes=%d%s\n", frames, frames / 60.0, int(tree.tree()->get_node_count()), world_summary(current).c_str());
		fflush(stdout);
	}
	standin::unload_game_extension();
	return exit_code;
}

} // namespace

int main(int p_argc, char **p_argv) {
	Options options;
	int code = parse_options(p_argc, p_argv, options);
	// Help (0) and a bad command line (2) end here before the engine is initialized; only -1 goes
	// on to the run.
	if (code >= 0) {
		return code;
	}
	return run(options);
}
