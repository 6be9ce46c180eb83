#pragma once

// Each area of the engine registers its classes with ClassDB here; the engine start-up calls them in order.

namespace standin {

void register_resource_classes();
void register_scene_classes();
void register_scene_loader_classes();

} // namespace standin
