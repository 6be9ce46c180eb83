# The game library against a godot-cpp tree (GODOT_CPP_DIR), the one a Godot 4.3 project loads: the
# binding library made from the tree's sources with the defines of MIRKEL_TARGET, and the game linked to
# it statically, with nothing left undefined but the C and C++ runtimes and only the entry symbol exported.

if(MIRKEL_SANITIZE)
	message(FATAL_ERROR "MIRKEL_SANITIZE is for the stand-in build; configure without GODOT_CPP_DIR")
endif()
get_filename_component(GODOT_CPP_DIR "${GODOT_CPP_DIR}" ABSOLUTE)
if(NOT EXISTS "${GODOT_CPP_DIR}/include/godot_cpp/godot.hpp" OR NOT EXISTS "${GODOT_CPP_DIR}/gdextension/gdextension_interface.h")
	message(FATAL_ERROR "GODOT_CPP_DIR=${GODOT_CPP_DIR} is not a godot-cpp tree: it lacks include/godot_cpp/godot.hpp or gdextension/gdextension_interface.h")
endif()

# The generated bindings: the tree's own gen/ when it has one (a tree that godot-cpp's build has already
# generated), otherwise made here by the tree's own generator from its API file, as that build would.
set(godot_cpp_gen "${GODOT_CPP_DIR}/gen")
if(NOT EXISTS "${godot_cpp_gen}/include/godot_cpp/classes/node.hpp")
	set(godot_cpp_api "${GODOT_CPP_DIR}/gdextension/extension_api.json")
	if(NOT EXISTS "${godot_cpp_api}")
		message(FATAL_ERROR "GODOT_CPP_DIR=${GODOT_CPP_DIR} has neither generated bindings (gen/) nor gdextension/extension_api.json to generate them from")
	endif()
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${godot_cpp_api}")
	set(godot_cpp_gen "${CMAKE_BINARY_DIR}/godot-cpp/gen")
	if(NOT EXISTS "${godot_cpp_gen}/include/godot_cpp/classes/node.hpp" OR "${godot_cpp_api}" IS_NEWER_THAN "${godot_cpp_gen}/include/godot_cpp/classes/node.hpp")
		find_package(Python3 REQUIRED COMPONENTS Interpreter)
		message(STATUS "Generating the godot-cpp bindings from ${godot_cpp_api}")
		execute_process(
			COMMAND "${Python3_EXECUTABLE}" -B -c "import binding_generator; binding_generator.generate_bindings('${godot_cpp_api}', True, '64', 'single', '${CMAKE_BINARY_DIR}/godot-cpp')"
			WORKING_DIRECTORY "${GODOT_CPP_DIR}"
			RESULT_VARIABLE godot_cpp_generated)
		if(NOT godot_cpp_generated EQUAL 0)
			message(FATAL_ERROR "Generating the godot-cpp bindings failed")
		endif()
	endif()
endif()

# Every source of the layer; the linker takes what the game calls. The generated class files are many
# and small and share their headers, so they are compiled in batches.
file(GLOB_RECURSE GODOT_CPP_SOURCES CONFIGURE_DEPENDS "${GODOT_CPP_DIR}/src/*.cpp" "${godot_cpp_gen}/src/*.cpp")
add_library(godot-cpp STATIC ${GODOT_CPP_SOURCES})
target_include_directories(godot-cpp SYSTEM PUBLIC "${GODOT_CPP_DIR}/include" "${godot_cpp_gen}/include" "${GODOT_CPP_DIR}/gdextension")
target_compile_definitions(godot-cpp PUBLIC GDEXTENSION THREADS_ENABLED)
if(NOT MIRKEL_TARGET STREQUAL "template_release")
	target_compile_definitions(godot-cpp PUBLIC DEBUG_ENABLED DEBUG_METHODS_ENABLED)
endif()
# The layer's own code is not ours to keep free of warnings.
target_compile_options(godot-cpp PRIVATE -w)
set_target_properties(godot-cpp PROPERTIES
	UNITY_BUILD ON
	UNITY_BUILD_BATCH_SIZE 24
	CXX_VISIBILITY_PRESET hidden
	VISIBILITY_INLINES_HIDDEN ON)

target_link_libraries(mirkel PRIVATE godot-cpp)
target_link_options(mirkel PRIVATE -Wl,--no-undefined)
set_target_properties(mirkel PROPERTIES
	CXX_VISIBILITY_PRESET hidden
	VISIBILITY_INLINES_HIDDEN ON)
