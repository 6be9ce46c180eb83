// expect: leaves _Z11engine_callv undefined
void engine_call();

extern "C" __attribute__((visibility("default"))) int mirkel_library_init() {
	engine_call();
	return 0;
}
