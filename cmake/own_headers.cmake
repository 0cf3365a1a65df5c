# heightconv_own_headers(TARGET FOLDER [PUBLIC_HEADERS NAME... | PRIVATE_HEADERS NAME...]):
# TARGET's users, and TARGET itself, reach its headers as "FOLDER/name.h" through an include
# folder of its own that holds links to those headers alone. Each library names only its own folder, so a header of a layer
# above cannot be included by accident: core/ sees core/ only, picture/bitmap/ sees itself and
# core/, picture/metafile/ sees itself, picture/bitmap/ and core/, and so on.
#
# A library's headers are those of FOLDER and of the folders below it that build nothing of
# their own (cli/commands/), not those of a folder below with a CMakeLists.txt, which is another
# library's (picture/metafile/ below picture/). With PUBLIC_HEADERS, only the headers named
# (relative to FOLDER) reach TARGET's users, the rest being TARGET's own, for its sources alone;
# with PRIVATE_HEADERS, those named are TARGET's own and the rest reach its users.
function(heightconv_own_headers target folder)
    cmake_parse_arguments(PARSE_ARGV 2 own "" "" "PUBLIC_HEADERS;PRIVATE_HEADERS")
    set(source "${PROJECT_SOURCE_DIR}/${folder}")
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${source}" "${source}/*.h")
    file(GLOB_RECURSE builds CONFIGURE_DEPENDS RELATIVE "${source}" "${source}/CMakeLists.txt")
    list(REMOVE_ITEM builds CMakeLists.txt)
    foreach(other IN LISTS builds)
        get_filename_component(other_folder "${other}" DIRECTORY)
        list(FILTER headers EXCLUDE REGEX "^${other_folder}/")
    endforeach()

    set(public_root "${PROJECT_BINARY_DIR}/headers/${target}")
    set(private_root "${PROJECT_BINARY_DIR}/headers/${target}.private")
    # Made again at every configuration, so that a header removed or made private goes too.
    file(REMOVE_RECURSE "${public_root}" "${private_root}")
    foreach(header IN LISTS headers)
        set(root "${public_root}")
        if((DEFINED own_PUBLIC_HEADERS AND NOT header IN_LIST own_PUBLIC_HEADERS) OR
           header IN_LIST own_PRIVATE_HEADERS)
            set(root "${private_root}")
        endif()
        set(link "${root}/${folder}/${header}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${source}/${header}" "${link}" SYMBOLIC)
    endforeach()
    foreach(header IN LISTS own_PUBLIC_HEADERS own_PRIVATE_HEADERS)
        if(NOT header IN_LIST headers)
            message(FATAL_ERROR "${target}: ${folder}/${header} is none of its headers")
        endif()
    endforeach()

    file(MAKE_DIRECTORY "${public_root}")
    target_include_directories(${target} PUBLIC "${public_root}")
    if(EXISTS "${private_root}")
        target_include_directories(${target} PRIVATE "${private_root}")
    endif()
endfunction()
