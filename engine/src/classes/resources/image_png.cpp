#include <godot_cpp/classes/image.hpp>

#include "core/output.hpp"

// Image files and PNG buffers. Reading and writing PNG is not in the stand-in yet; each call says so
// once and fails the way the engine fails for an unavailable codec.

namespace godot {

Error Image::load(const String &) {
	STANDIN_NOT_IMPLEMENTED("Image::load (image files)");
	return ERR_UNAVAILABLE;
}

Ref<Image> Image::load_from_file(const String &) {
	STANDIN_NOT_IMPLEMENTED("Image::load_from_file (image files)");
	return Ref<Image>();
}

Error Image::save_png(const String &) const {
	STANDIN_NOT_IMPLEMENTED("Image::save_png");
	return ERR_UNAVAILABLE;
}

PackedByteArray Image::save_png_to_buffer() const {
	STANDIN_NOT_IMPLEMENTED("Image::save_png_to_buffer");
	return PackedByteArray();
}

Error Image::load_png_from_buffer(const PackedByteArray &) {
	STANDIN_NOT_IMPLEMENTED("Image::load_png_from_buffer");
	return ERR_UNAVAILABLE;
}

} // namespace godot
