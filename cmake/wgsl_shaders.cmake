# wgsl_shaders(<target> <header>): embeds the .wgsl files of the calling folder into <target>,
# declared in the generated <header> (e.g. core/sky/shaders.h), which is included from the
# project root like every other header.
function(wgsl_shaders target header)
  file(GLOB shaders CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.wgsl)
  set(gen_root ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(shaders_h ${gen_root}/${header})
  string(REGEX REPLACE "\\.h$" ".cpp" shaders_cpp ${shaders_h})
  get_filename_component(gen_dir ${shaders_h} DIRECTORY)
  add_custom_command(
    OUTPUT ${shaders_cpp} ${shaders_h}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
    COMMAND ${CMAKE_COMMAND} -DOUT_CPP=${shaders_cpp} -DOUT_H=${shaders_h} -DHEADER=${header}
            "-DSHADERS=${shaders}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_shaders.cmake
    DEPENDS ${shaders} ${PROJECT_SOURCE_DIR}/cmake/embed_shaders.cmake
    COMMENT "Embedding the WGSL shaders of ${header}"
    VERBATIM)
  target_sources(${target} PRIVATE ${shaders_cpp})
  target_include_directories(${target} PUBLIC ${gen_root})
endfunction()
