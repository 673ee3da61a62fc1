# Generates one C++ source holding the given files as byte arrays, with a
# table of (name, type, bytes) that support/resources.cpp searches.
# Each entry is "NAME|TYPE|PATH".
function(cartivo_embed_resources out)
  set(entries ${ARGN})
  set(paths "")
  set(args "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 2 path)
    list(APPEND paths "${path}")
    list(APPEND args "${entry}")
  endforeach()
  string(REPLACE ";" "@" joined "${args}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DENTRIES=${joined}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    DEPENDS ${paths} ${CMAKE_SOURCE_DIR}/cmake/EmbedResourcesScript.cmake
    COMMENT "Embedding resources"
    VERBATIM)
endfunction()
