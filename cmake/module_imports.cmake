# cmake -DNM=... -DOUTPUT=FILE -DOBJECTS=a.o;b.o -P module_imports.cmake
# Writes a linker dynamic list of the program's own symbols that a loadable module's objects use
# without defining them: exactly what the program must export for the module to load.
cmake_minimum_required(VERSION 3.25)
# The symbol names that nm lists of an object with `which` (--defined-only or --undefined-only).
function(symbols_of object which result)
    execute_process(COMMAND "${NM}" ${which} --format=posix "${object}"
                    OUTPUT_VARIABLE out RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} could not read ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${out}")
    list(TRANSFORM lines REPLACE " .*" "")
    list(REMOVE_ITEM lines "")
    set(${result} ${lines} PARENT_SCOPE)
endfunction()

set(used "")
set(defined "")
foreach(object IN LISTS OBJECTS)
    symbols_of("${object}" --defined-only names)
    list(APPEND defined ${names})
    symbols_of("${object}" --undefined-only names)
    list(APPEND used ${names})
endforeach()
# Only the program's own code: GDAL's and the C++ library's symbols come from their libraries.
list(FILTER used INCLUDE REGEX "10heightconv")
list(REMOVE_DUPLICATES used)
if(defined)
    list(REMOVE_ITEM used ${defined})
endif()
if(NOT used)
    message(FATAL_ERROR "the module's objects use nothing of the program: is nm reading them?")
endif()
list(SORT used)
set(text "{\n")
foreach(name IN LISTS used)
    string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so that the program is not relinked for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
