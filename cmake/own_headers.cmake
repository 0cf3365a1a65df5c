# heightconv_own_headers(TARGET FOLDER): TARGET's users, and TARGET itself, reach its headers as
# "FOLDER/name.h" through an include folder that holds FOLDER alone (a link into the sources).
# Each library names only its own folder, so a header of a layer above cannot be included by
# accident: core/ sees core/ only, picture/ sees picture/ and core/, and so on.
function(heightconv_own_headers target folder)
    set(root "${PROJECT_BINARY_DIR}/headers/${target}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${root}/${folder}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
