// A library the engine can load: the runtimes alone and the exported entry.
#include <string>

extern "C" __attribute__((visibility("default"))) int mirkel_library_init() {
	return int(std::string("lake").size());
}
