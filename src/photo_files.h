#pragma once

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <vector>

namespace godot {

// The screenshot folder holds whatever was put there, so a PNG is treated as untrusted: its size is read
// from the header first, and a picture larger than any screen the game photographs is never decoded.
constexpr int32_t PHOTO_MAX_SIDE = 8192;
constexpr int64_t PHOTO_MAX_PIXELS = int64_t(8192) * 4608;

// The width and height a PNG file states in its header; false when the file is not a PNG or is cut off
// before the size.
bool read_png_size(const String &p_path, int32_t &r_width, int32_t &r_height);

// The paths of the PNG files in p_folder (by a case-blind ".png" ending, in the folder's order); none when
// the folder does not exist, as before the first photo, without the error listing it would print.
std::vector<String> photo_paths_in(const String &p_folder);

// The photo at p_path, or null when it is missing, not a PNG, too large, damaged or cut short.
Ref<Image> load_photo(const String &p_path);

} // namespace godot
