# quillora_library(NAME SOURCES files... [PUBLIC targets...] [PRIVATE targets...]):
# one room of the program as a static library. Its folder is its include
# path, handed on to whoever links it, so a file can only include the
# headers of the rooms its own library names; the build's link lines are the
# map of what depends on what.
function(quillora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    # The program's own code spells every string's encoding out.
    target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII)
endfunction()
