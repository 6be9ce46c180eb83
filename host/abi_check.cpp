#include "abi_check.hpp"

#include "abi/class_record.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>
#include <standin/harness.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

extern char **environ;

using namespace godot;

namespace host {

namespace {

std::string abi_check_to_utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::string abi_check_to_utf8(const StringName &p_name) {
	return abi_check_to_utf8(String(p_name));
}

// The loader is built beside the host.
std::string loader_path() {
	char path[PATH_MAX];
	// readlink does not end its text with a zero byte, so the length it returns marks the end.
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0) {
		// posix_spawn does not search PATH, so this bare name is looked up in the current folder.
		return "mirkel_abi_loader";
	}
	std::string self(path, size_t(length));
	// Keeps everything up to the last slash: /opt/x/mirkel_host gives /opt/x/mirkel_abi_loader.
	return self.substr(0, self.rfind('/') + 1) + "mirkel_abi_loader";
}

// What is known about one loader process: read_line fills the fields from its output, except
// status, which waitpid sets. The defaults describe a loader that wrote nothing.
struct LoaderRun {
	abi_record::RecordReader record;
	// The phase the loader last began.
	std::string phase;
	std::vector<std::string> errors;
	std::string stopped_at;
	bool refused = false;
	std::string failure;
	bool ended = false;
	std::string unreadable;
	int status = 0;
};

// The first field names the kind of line. The kinds known here describe how the load went; a line
// of another kind is passed whole to the record reader.
void read_line(const std::string &p_line, LoaderRun &r_run) {
	const std::vector<std::string> fields = abi_record::split_fields(p_line);
	const std::string &kind = fields[0];
	const std::string value = fields.size() > 1 ? fields[1] : std::string();
	if (kind == "phase") {
		r_run.phase = value;
	} else if (kind == "error") {
		r_run.errors.push_back(value);
	} else if (kind == "warning") {
		// Printed by the loader already; a warning fails nothing.
	} else if (kind == "stopped") {
		r_run.stopped_at = value;
	} else if (kind == "refused") {
		r_run.refused = true;
	} else if (kind == "failed") {
		r_run.failure = value;
	} else if (kind == "end" || kind == "end_with_errors") {
		r_run.ended = true;
	} else {
		std::string error;
		// read stands first in the condition so that the record still gets the later lines after
		// one has failed; only the first error is kept.
		if (!r_run.record.read(p_line, error) && r_run.unreadable.empty()) {
			r_run.unreadable = error;
		}
	}
}

// Runs the loader on the library and reads everything it writes; false when it could not be started.
bool run_loader(const std::vector<std::string> &p_arguments, LoaderRun &r_run, std::string &r_error) {
	// True means only that the process ran: a loader that crashed also returns true, and
	// r_run.status tells how it ended.
	int fds[2];
	// Close-on-exec shuts both pipe ends in the child. The copy that dup2 puts on standard output
	// does not carry the flag, so the loader writes there.
	if (pipe2(fds, O_CLOEXEC) != 0) {
		r_error = std::string("cannot make a pipe: ") + strerror(errno);
		return false;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
	std::vector<char *> argv;
	for (const std::string &argument : p_arguments) {
		// The pointers borrow the text of p_arguments, which outlives the spawn; the cast only
		// fits the signature of posix_spawn.
		argv.push_back(const_cast<char *>(argument.c_str()));
	}
	argv.push_back(nullptr);
	pid_t pid = 0;
	fflush(stdout);
	// posix_spawn returns the error number itself, which is why the message below uses spawned and
	// not errno.
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The host must drop its own write end before reading, or read would never see the end of the
	// output and the loop would hang.
	close(fds[1]);
	if (spawned != 0) {
		close(fds[0]);
		r_error = "cannot start " + p_arguments[0] + ": " + strerror(spawned);
		return false;
	}
	std::string pending;
	char buffer[65536];
	while (true) {
		const ssize_t n = read(fds[0], buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			break;
		}
		// A chunk can end mid-line, so the unfinished part waits in pending. If "end", a newline
		// and "war" arrive, "end" is handled and "war" stays until a later read completes it. Text
		// with no newline by the end of the output is dropped.
		pending.append(buffer, size_t(n));
		size_t start = 0;
		for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
			read_line(pending.substr(start, end - start), r_run);
		}
		pending.erase(0, start);
	}
	close(fds[0]);
	// Waiting comes after the pipe is drained: the other way round, a loader with more output than
	// the pipe holds would block in write while the host blocked here.
	while (waitpid(pid, &r_run.status, 0) < 0 && errno == EINTR) {
	}
	return true;
}

// Why the load did not come through, or empty when it did.
std::string load_failure(const LoaderRun &p_run, const std::string &p_library) {
	// The order of the tests matters, since one run can match several. What the loader said itself
	// comes before what the exit status suggests, so a refusal is not reported as a crash.
	if (!p_run.stopped_at.empty()) {
		return p_library + " called " + p_run.stopped_at + " during " + p_run.phase + ", which the loader does not offer";
	}
	if (p_run.refused) {
		return "the entry function of " + p_library + " refused to load, and nothing was registered" + (p_run.errors.empty() ? std::string() : ": " + p_run.errors.front());
	}
	if (!p_run.failure.empty()) {
		return p_library + ": " + p_run.failure;
	}
	std::string how;
	if (WIFSIGNALED(p_run.status)) {
		how = strsignal(WTERMSIG(p_run.status));
	} else if (WIFEXITED(p_run.status)) {
		how = "exit code " + std::to_string(WEXITSTATUS(p_run.status));
	}
	if (!p_run.ended) {
		return "crashed during " + (p_run.phase.empty() ? std::string("the start") : p_run.phase) + " of " + p_library + (how.empty() ? std::string() : " (" + how + ")");
	}
	// After its last line the loader only exits: anything but its own code there is a report at exit, a
	// sanitizer's among them.
	const int expected = p_run.errors.empty() ? 0 : 1;
	// One reported error and exit code 1 pass this test and are described further down; no errors
	// and exit code 1 fail here.
	if (!WIFEXITED(p_run.status) || WEXITSTATUS(p_run.status) != expected) {
		return "the loader failed at its exit after unloading " + p_library + " (" + how + ")";
	}
	if (!p_run.unreadable.empty()) {
		return "the loader's report is unreadable: " + p_run.unreadable;
	}
	if (!p_run.errors.empty()) {
		return p_library + " did not load cleanly: " + p_run.errors.front();
	}
	return std::string();
}

// A math type by its components, which are all floats or all 32-bit integers.
template <class E, int N, class T>
std::string components_text(Variant::Type p_type, const T &p_value) {
	// The size must match exactly: a Rect2 is 4 floats, 16 bytes, and with double components it
	// would be 32 and stop the build.
	static_assert(sizeof(T) == N * sizeof(E), "single-precision math types");
	E values[N];
	memcpy(values, &p_value, sizeof(values));
	return abi_record::variant_text_components(int(p_type), values, N);
}

// A default value written as the loader writes the library's.
std::string variant_text(const Variant &p_value) {
	const Variant::Type type = p_value.get_type();
	switch (type) {
		case Variant::NIL:
			return abi_record::variant_text_nil();
		case Variant::BOOL:
			return abi_record::variant_text_bool(bool(p_value));
		case Variant::INT:
			return abi_record::variant_text_int(int64_t(p_value));
		case Variant::FLOAT:
			return abi_record::variant_text_float(double(p_value));
		case Variant::STRING:
			return abi_record::variant_text_string("", abi_check_to_utf8(String(p_value)));
		case Variant::STRING_NAME:
			return abi_record::variant_text_string("&", abi_check_to_utf8(String(StringName(p_value))));
		case Variant::VECTOR2:
			return components_text<float, 2>(type, Vector2(p_value));
		case Variant::VECTOR2I:
			return components_text<int32_t, 2>(type, Vector2i(p_value));
		case Variant::RECT2:
			return components_text<float, 4>(type, Rect2(p_value));
		case Variant::RECT2I:
			return components_text<int32_t, 4>(type, Rect2i(p_value));
		case Variant::VECTOR3:
			return components_text<float, 3>(type, Vector3(p_value));
		case Variant::VECTOR3I:
			return components_text<int32_t, 3>(type, Vector3i(p_value));
		case Variant::TRANSFORM2D:
			return components_text<float, 6>(type, Transform2D(p_value));
		case Variant::VECTOR4:
			return components_text<float, 4>(type, Vector4(p_value));
		case Variant::VECTOR4I:
			return components_text<int32_t, 4>(type, Vector4i(p_value));
		case Variant::PLANE:
			return components_text<float, 4>(type, Plane(p_value));
		case Variant::QUATERNION:
			return components_text<float, 4>(type, Quaternion(p_value));
		case Variant::AABB:
			return components_text<float, 6>(type, godot::AABB(p_value));
		case Variant::BASIS:
			return components_text<float, 9>(type, Basis(p_value));
		case Variant::TRANSFORM3D:
			return components_text<float, 12>(type, Transform3D(p_value));
		case Variant::PROJECTION:
			return components_text<float, 16>(type, Projection(p_value));
		case Variant::COLOR:
			return components_text<float, 4>(type, Color(p_value));
		default:
			// Only the type goes into the text, so two Array defaults with different contents look
			// equal to the comparison.
			return abi_record::variant_text_opaque(int(type));
	}
}

abi_record::Property property_of(const PropertyInfo &p_info) {
	return abi_record::make_property(int(p_info.type), abi_check_to_utf8(p_info.name), abi_check_to_utf8(p_info.class_name), p_info.hint, abi_check_to_utf8(p_info.hint_string), p_info.usage);
}

// What the project's build registered through the stand-in, in the record's terms.
abi_record::Registry standin_registry() {
	abi_record::Registry registry;
	for (const auto &[name, base] : standin::extension_classes()) {
		const StringName class_name(String::utf8(name.c_str()));
		abi_record::Class cls;
		cls.name = name;
		cls.base = base;
		ClassDB::ClassFlags flags;
		ClassDB::get_class_flags(class_name, flags);
		cls.is_abstract = flags.is_abstract;
		cls.is_virtual = flags.is_virtual;
		cls.is_exposed = flags.is_exposed;
		cls.is_runtime = flags.is_runtime;
		// true leaves out inherited methods, so they are not repeated under a derived class. The
		// property and signal lists below do the same.
		for (const MethodInfo &info : ClassDB::get_method_list(class_name, true)) {
			// The bind can be null for a listed method, and the record then says no return value
			// and type NIL.
			const MethodBind *bind = ClassDB::get_method(class_name, info.name);
			abi_record::Method method;
			method.name = abi_check_to_utf8(info.name);
			method.flags = info.flags;
			method.has_return = bind && bind->has_return;
			method.return_value.type = bind ? int(bind->return_type) : abi_record::VARIANT_TYPE_NIL;
			for (const PropertyInfo &argument : info.arguments) {
				method.arguments.push_back(property_of(argument));
			}
			for (const Variant &value : info.default_arguments) {
				method.defaults.push_back(variant_text(value));
			}
			cls.methods.push_back(method);
		}
		for (const PropertyInfo &info : ClassDB::get_property_list(class_name, true)) {
			abi_record::ClassProperty property;
			property.info = property_of(info);
			// Group entries are headings in the property list and have no accessors, so their
			// setter, getter and index keep the defaults.
			if (!(info.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP))) {
				StringName setter, getter;
				int index = -1;
				ClassDB::get_property_accessors(class_name, info.name, setter, getter, &index);
				property.setter = abi_check_to_utf8(setter);
				property.getter = abi_check_to_utf8(getter);
				property.index = index;
			}
			cls.properties.push_back(property);
		}
		for (const MethodInfo &info : ClassDB::get_signal_list(class_name, true)) {
			abi_record::Signal signal;
			signal.name = abi_check_to_utf8(info.name);
			for (const PropertyInfo &argument : info.arguments) {
				signal.arguments.push_back(property_of(argument));
			}
			cls.signals.push_back(signal);
		}
		for (const auto &[constant_name, value] : ClassDB::get_integer_constant_list(class_name)) {
			abi_record::Constant constant;
			constant.name = abi_check_to_utf8(constant_name);
			constant.value = value;
			cls.constants.push_back(constant);
		}
		for (const char *virtual_name : abi_record::NODE_VIRTUALS) {
			// Only the names in NODE_VIRTUALS are tested, so an override of another virtual is not
			// recorded here.
			if (ClassDB::has_virtual_override(class_name, virtual_name)) {
				cls.engine_virtuals.push_back(virtual_name);
			}
		}
		registry.classes.push_back(cls);
	}
	return registry;
}

} // namespace

int run_abi_check(const std::string &p_library, const std::string &p_project_dir, bool p_members) {
	std::string error;
	const std::string entry = standin::extension_entry_symbol(p_project_dir, error);
	if (entry.empty()) {
		fprintf(stderr, "mirkel_host: --abi-check: %s\n", error.c_str());
		return 1;
	}
	const standin::EngineVersion version = standin::get_engine_version();
	const std::string version_text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
	LoaderRun run;
	if (!run_loader({ loader_path(), p_library, "--entry", entry, "--engine-version", version_text }, run, error)) {
		fprintf(stderr, "mirkel_host: --abi-check: %s\n", error.c_str());
		return 1;
	}
	const std::string failure = load_failure(run, p_library);
	if (!failure.empty()) {
		fprintf(stderr, "mirkel_host: --abi-check: %s\n", failure.c_str());
		return 1;
	}
	abi_record::print_classes(stdout, run.record.registry(), p_members);
	fflush(stdout);

	standin::ExtensionLoadResult loaded = standin::load_game_extension(p_project_dir);
	if (!loaded.ok) {
		fprintf(stderr, "mirkel_host: --abi-check: the stand-in build did not load: %s\n", loaded.error.c_str());
		return 1;
	}
	const std::string difference = abi_record::first_difference(run.record.registry(), standin_registry(), "the library", "the stand-in build");
	// The registry has been read by now and difference is a string of its own, so nothing below
	// needs the extension.
	standin::unload_game_extension();
	if (!difference.empty()) {
		fprintf(stderr, "mirkel_host: --abi-check: first difference: %s\n", difference.c_str());
		return 1;
	}
	return 0;
}

} // namespace host
