# heightconv_own_headers(TARGET FOLDER): TARGET's users, and TARGET itself, reach its headers as
# "FOLDER/name.h" through an include folder that holds FOLDER alone (a link into the sources).
# Each library names only its own folder, so a header of a layer above cannot be included by
# accident: core/ sees core/ only, picture/bitmap/ sees itself and core/, picture/metafile/ sees
# itself, picture/bitmap/ and core/, and so on.
function(heightconv_own_headers target folder)
    set(root "${PROJECT_BINARY_DIR}/headers/${target}")
    set(link "${root}/${folder}")
    set(original "${PROJECT_SOURCE_DIR}/${folder}")
    # A build tree configured when TARGET exported another folder may hold a link on the way to
    # this one (picture/ where picture/bitmap/ is wanted), which would keep the wider folder in
    # reach: remove every link but the right one.
    set(path "${root}")
    string(REPLACE "/" ";" parts "${folder}")
    foreach(part IN LISTS parts)
        set(path "${path}/${part}")
        if(IS_SYMLINK "${path}")
            file(READ_SYMLINK "${path}" points_to)
            if(NOT path STREQUAL link OR NOT points_to STREQUAL original)
                file(REMOVE "${path}")
            endif()
        endif()
    endforeach()
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${link}")
        file(CREATE_LINK "${original}" "${link}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
