# Shared build rules. Each source folder calls velk_module() from its own CMakeLists.txt and globs its
# files, so that adding a file touches nothing shared.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_program(MOLD_PROGRAM mold)
# Every file of the script reference must load into an editor: the build parses each one.
find_program(VELK_LUAC NAMES luac5.4 luac REQUIRED)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()
# The programs carry full debug information; compressed, a build tree takes a third of the disk.
add_link_options(-Wl,--compress-debug-sections=zlib)
# Debug information can also stay in .dwo files beside the objects, the programs keeping only
# references to them: a link then reads a sixth of the bytes, so that relinking the dozen programs
# that an edited source file reaches is several times faster, and the tree holds one copy of the
# debug information instead of one per program.
option(VELK_SPLIT_DWARF "Keep debug information beside the objects instead of in every program" OFF)  # on in the dev preset
if(VELK_SPLIT_DWARF)
  add_compile_options(-gsplit-dwarf)
endif()

add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wno-unused-parameter
                    -Wno-missing-field-initializers)
# The tree builds without warnings; CI keeps it so (VELK_WERROR=1 in the environment of the first
# configure turns it on).
set(velk_werror_default OFF)
if("$ENV{VELK_WERROR}")
  set(velk_werror_default ON)
endif()
option(VELK_WERROR "Treat compiler warnings as errors" ${velk_werror_default})
if(VELK_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fcolor-diagnostics -Xclang -fno-pch-timestamp)
endif()

if(VELK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VELK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VELK_FUZZ)
  # Undefined behaviour stops the target as a crash does, so that the fuzzer keeps it as a finding.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# Boost's asio and beast, header-only. Every target that includes them links `velk_boost`, so that
# all of them see one set of configuration macros: two translation units that instantiate the same
# asio or beast templates under different macros break the one-definition rule and crash at run
# time.
find_package(Boost 1.81 EXACT REQUIRED)
if(NOT TARGET velk_boost)
  add_library(velk_boost INTERFACE)
  target_link_libraries(velk_boost INTERFACE Boost::headers)
  target_compile_definitions(velk_boost INTERFACE BOOST_ASIO_NO_DEPRECATED
                                                  BOOST_BEAST_USE_STD_STRING_VIEW)
endif()

# The precompiled header shared by every target; it holds only standard and fmt headers. It is
# built twice, and every target reuses one of the two builds instead of making a copy of its own
# (about 14 MB and a few seconds each): velk_pch for the position-independent code of the
# libraries, velk_pch_program for the programs and other targets, which the compiler makes
# position-independent executables (a header precompiled for one refuses the other). Macros of a
# target's own are fine, since the header reads none of them.
set(VELK_PCH ${CMAKE_SOURCE_DIR}/src/pch.h)
if(NOT TARGET velk_pch)
  add_library(velk_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_stub.cpp)
  target_precompile_headers(velk_pch PRIVATE ${VELK_PCH})
  set_target_properties(velk_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(velk_pch_program OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_stub.cpp)
  target_precompile_headers(velk_pch_program PRIVATE ${VELK_PCH})
endif()

# velk_precompiled_header(<target>): the target compiles with the shared precompiled header. Call it
# after setting the target's POSITION_INDEPENDENT_CODE.
function(velk_precompiled_header target)
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(pic)
    target_precompile_headers(${target} REUSE_FROM velk_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM velk_pch_program)
  endif()
endfunction()

# The layer of a folder under src/, used by the include-direction check and to pick link rules.
function(velk_layer_of folder out)
  if(folder MATCHES "^engine")
    set(${out} engine PARENT_SCOPE)
  elseif(folder MATCHES "^(core|assets|script|net|sdk)")
    set(${out} foundation PARENT_SCOPE)
  else()
    set(${out} game PARENT_SCOPE)
  endif()
endfunction()

# velk_module(<target> [DEPS targets...] [PRIVATE_DEPS targets...] [REFLECT])
# Builds a static library from every .cpp under the calling folder. REFLECT runs the class-table
# generator over the folder's headers.
function(velk_module target)
  cmake_parse_arguments(ARG "REFLECT" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A subfolder with a CMakeLists.txt of its own is a module of its own.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(sub ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
    list(FILTER headers EXCLUDE REGEX "^${sub}/")
  endforeach()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  velk_precompiled_header(${target})
  if(ARG_REFLECT AND COMMAND velk_reflect)
    velk_reflect(${target} "${headers}")
  endif()
endfunction()

# velk_embed_shaders(<target> <namespace> <what>): compiles the files of the calling folder's
# shaders/ into the target as the table `<namespace>::EmbeddedShaderFiles()`, so that they need no
# files at run time. <what> names them in the build's messages.
function(velk_embed_shaders target namespace what)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shaders/*)
  list(SORT files)
  string(REPLACE ";" "|" file_list "${files}")
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_shaders.cmake)
  set(embedded ${CMAKE_CURRENT_BINARY_DIR}/${target}_shaders.cpp)
  add_custom_command(
    OUTPUT ${embedded}
    COMMAND ${CMAKE_COMMAND} -DOUT=${embedded} "-DFILES=${file_list}" -DNAMESPACE=${namespace}
            -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding ${what}"
    VERBATIM)
  target_sources(${target} PRIVATE ${embedded})
  set_source_files_properties(${embedded} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# velk_test(<name> DEPS targets...): one GoogleTest program from every .cpp under the calling folder.
function(velk_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(sub ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  velk_precompiled_header(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  # A temporary folder of the test's own, so that the same test run from two build trees at once
  # never shares a file.
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${name})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300
                       ENVIRONMENT "TMPDIR=${tmp};TEST_TMPDIR=${tmp}")
endfunction()

# Adds every subfolder of the calling folder that has a CMakeLists.txt.
function(velk_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()


# velk_bench(<name> DEPS targets...): one benchmark program from every .cpp under the calling folder;
# it prints its declared ratios beside their aims (see bench/common/ratio.h).
function(velk_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} bench_common)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# velk_fuzz(<name> SOURCES files... DEPS targets...): one fuzz target. Its kept inputs live in
# fuzz/corpus/<name>/. The fuzz preset builds it as a libFuzzer program, which `make fuzz` runs from
# those inputs; every other tree builds it with a small main that replays them as a test, so that a
# mended finding stays mended.
function(velk_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(VELK_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  else()
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/common/replay_main.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-replay)
    add_test(NAME ${name} COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(${name} PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# velk_lua_reference(<name> <file>): a hand-written part of the script reference, for what no class
# table describes; copied to build/lua-api/<name>.lua and parsed like the written ones.
function(velk_lua_reference name file)
  set(out ${CMAKE_BINARY_DIR}/lua-api/${name}.lua)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${out}
    COMMAND ${VELK_LUAC} -p ${out}
    DEPENDS ${file}
    COMMENT "Script reference ${name}.lua"
    VERBATIM)
  add_custom_target(lua_reference_${name} ALL DEPENDS ${out})
  set_property(GLOBAL APPEND PROPERTY VELK_LUA_REFERENCE_TARGETS lua_reference_${name})
endfunction()

# The target `lua_reference`: every file of build/lua-api/, written and parsed. Call it once, deferred
# to the end of the top folder, when every module has added its part.
function(velk_lua_reference_all)
  get_property(parts GLOBAL PROPERTY VELK_LUA_REFERENCE_TARGETS)
  add_custom_target(lua_reference)
  add_dependencies(lua_reference ${parts})
endfunction()

# velk_reflect(<target> <headers> [SOURCES files...]): the class tables and patch guards of a module.
# The headers are read together into one table file and one script annotation file
# (build/lua-api/<target>.lua; a test's or fuzzer's beside its tables), rewritten only when they
# change, and the build parses the annotations as Lua; the tables link into every program that uses
# the target. Each source file (by default every .cpp of the target) is compiled as a copy
# whose methods of marked classes begin with their patch guard, so that an edit of one source file
# re-reads and rebuilds only that file. Every read starts from a precompiled copy of the common
# header.
function(velk_reflect target headers)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(gen ${CMAKE_BINARY_DIR}/reflect/${target})
  set(flags ${gen}/flags.txt)
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  file(GENERATE OUTPUT ${flags}
       CONTENT "-I$<JOIN:${includes},\n-I>\n-D$<JOIN:${defines},\n-D>\n")
  set(pch ${gen}/common.pch)
  add_custom_command(
    OUTPUT ${pch}
    COMMAND velk-bindgen pch --header ${VELK_PCH} --out ${pch} --flags ${flags}
    DEPENDS ${VELK_PCH} velk-bindgen ${flags}
    COMMENT "Precompiled header for the class-table generator of ${target}"
    VERBATIM)

  set(listing "")
  foreach(header ${headers})
    file(RELATIVE_PATH from_src ${CMAKE_SOURCE_DIR}/src ${header})
    if(from_src MATCHES "^\\.\\./")
      file(RELATIVE_PATH from_src ${CMAKE_SOURCE_DIR} ${header})
    endif()
    string(APPEND listing "${header}\t${from_src}\n")
  endforeach()
  set(tables)
  if(headers)
    set(table ${gen}/${target}.tables.cpp)
    # The tests' and fuzzers' own classes are no part of the published reference.
    if(target MATCHES "^(test|fuzz)_")
      set(lua ${gen}/${target}.lua)
    else()
      set(lua ${CMAKE_BINARY_DIR}/lua-api/${target}.lua)
    endif()
    file(GENERATE OUTPUT ${gen}/headers.txt CONTENT "${listing}")
    add_custom_command(
      OUTPUT ${table} ${lua}
      COMMAND velk-bindgen tables --module ${target} --headers ${gen}/headers.txt --tables ${table}
              --lua ${lua} --depfile ${table}.d --flags ${flags} --pch ${pch}
      COMMAND ${VELK_LUAC} -p ${lua}
      DEPENDS ${headers} velk-bindgen ${flags} ${pch} ${gen}/headers.txt
      DEPFILE ${table}.d
      COMMENT "Class tables of ${target}"
      VERBATIM)
    set(tables ${table})
    # The published reference can be built, and checked, on its own.
    if(NOT target MATCHES "^(test|fuzz)_")
      add_custom_target(lua_reference_${target} DEPENDS ${lua})
      set_property(GLOBAL APPEND PROPERTY VELK_LUA_REFERENCE_TARGETS lua_reference_${target})
    endif()
  endif()

  if(NOT ARG_SOURCES)
    get_target_property(ARG_SOURCES ${target} SOURCES)
    list(FILTER ARG_SOURCES INCLUDE REGEX "\\.cpp$")
  endif()
  foreach(source ${ARG_SOURCES})
    file(RELATIVE_PATH from_root ${CMAKE_SOURCE_DIR} ${source})
    file(RELATIVE_PATH line_name ${CMAKE_BINARY_DIR} ${source})
    get_filename_component(source_dir ${source} DIRECTORY)
    set(copy ${gen}/patched/${from_root})
    add_custom_command(
      OUTPUT ${copy}
      COMMAND velk-bindgen inject --source ${source} --as ${line_name} --out ${copy}
              --depfile ${copy}.d --flags ${flags} --pch ${pch}
      DEPENDS ${source} velk-bindgen ${flags} ${pch}
      DEPFILE ${copy}.d
      COMMENT "Patch guards of ${from_root}"
      VERBATIM)
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
    set_source_files_properties(${copy} PROPERTIES COMPILE_OPTIONS "-iquote;${source_dir}")
    target_sources(${target} PRIVATE ${copy})
  endforeach()

  if(NOT target STREQUAL "engine_reflect")
    target_link_libraries(${target} PUBLIC engine_reflect)
  endif()
  if(NOT tables)
    return()
  endif()
  add_library(${target}_tables OBJECT ${tables})
  target_include_directories(${target}_tables PRIVATE ${includes} ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target}_tables PRIVATE ${defines})
  set_target_properties(${target}_tables PROPERTIES POSITION_INDEPENDENT_CODE ON)
  velk_precompiled_header(${target}_tables)
  # Nothing refers to a table by symbol, so it must not sit in an archive the linker may skip.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_tables>)
  else()
    target_sources(${target} INTERFACE $<TARGET_OBJECTS:${target}_tables>)
  endif()
endfunction()

# velk_rapidjson_sources(<target> files...): RapidJSON's own code offsets a null pointer on its first
# push and, for some numbers, counts the bits of zero and shifts out of range. The sanitizers look
# away from those checks in the listed files of the calling folder (and in the copies that the
# class-table generator compiles in their place).
function(velk_rapidjson_sources target)
  if(NOT (VELK_SANITIZE OR VELK_FUZZ))
    return()
  endif()
  foreach(file ${ARGN})
    file(RELATIVE_PATH from_root ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    foreach(path ${CMAKE_CURRENT_SOURCE_DIR}/${file}
                 ${CMAKE_BINARY_DIR}/reflect/${target}/patched/${from_root})
      set_property(SOURCE ${path} APPEND PROPERTY COMPILE_OPTIONS
                   -fno-sanitize=pointer-overflow,builtin,shift)
    endforeach()
  endforeach()
endfunction()
