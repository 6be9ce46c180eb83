/*
 * Checks that in_editor() follows the engine's editor hint, which is switched back off afterwards.
 */
#include "kit/editor.h"

#include "test_support.h"

using namespace godot;

namespace {

class EditorTest : public GameTest {};

TEST_F(EditorTest, TheEditorIsToldApart) {
	EXPECT_FALSE(in_editor());
	standin::set_editor_hint(true);
	EXPECT_TRUE(in_editor());
	standin::set_editor_hint(false);
}

} // namespace
