// expect: a stand-in macro
#pragma once

class Sneaky {
	STANDIN_INTERNAL()
	int value = 0;
};
