// expect: needs libz.so.1
// link: -lz
#include <zlib.h>

extern "C" __attribute__((visibility("default"))) int mirkel_library_init() {
	return int(crc32(0, nullptr, 0));
}
