// expect: the stand-in namespace
namespace standin {
struct PhysicsSpace;
}

void touch(standin::PhysicsSpace *p_space) {
	(void)p_space;
}
