# The build holds every #include and every target_link_libraries against
# layering/layers.txt: tonvale_check_layering(), called once every target
# exists, lists each target with the folders of its sources and what it links,
# and adds the target layering_check to the default build, which fails on any
# arrow the table does not allow.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(tonvale_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    tonvale_collect_targets(${subdirectory} nested)
    list(APPEND targets ${nested})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The folders, relative to the project root, that a target's sources are in.
function(tonvale_source_folders target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders "")
  if(sources)
    foreach(source ${sources})
      if(source MATCHES "^\\$<" OR source MATCHES "_autogen/")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      # A source the build generates (Qt's compiled resources) belongs to the
      # folder of the target that makes it.
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} NORMALIZE generated)
      if(generated)
        continue()
      endif()
      cmake_path(GET source PARENT_PATH folder)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${folder} NORMALIZE inside)
      if(inside)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
        list(APPEND folders ${folder})
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES folders)
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

function(tonvale_check_layering)
  tonvale_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(listing "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH home ${PROJECT_SOURCE_DIR} ${source_dir})
    tonvale_source_folders(${target} folders)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    list(REMOVE_DUPLICATES links)
    string(APPEND listing "${target}\t${home}\t${folders}\t${links}\n")
  endforeach()
  set(targets_file ${PROJECT_BINARY_DIR}/layering/targets.tsv)
  file(CONFIGURE OUTPUT ${targets_file} CONTENT "${listing}" @ONLY)

  set(source_roots base engine dsp platform audio ui control cli app soak fuzz tests bench)
  set(globs "")
  foreach(root ${source_roots})
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${root}/*.h ${PROJECT_SOURCE_DIR}/${root}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})

  set(stamp ${PROJECT_BINARY_DIR}/layering/checked.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/layering/check_layers.py
            --root ${PROJECT_SOURCE_DIR} --table ${PROJECT_SOURCE_DIR}/layering/layers.txt
            --targets ${targets_file} --stamp ${stamp}
    DEPENDS ${sources} ${targets_file} ${PROJECT_SOURCE_DIR}/layering/layers.txt
            ${PROJECT_SOURCE_DIR}/layering/check_layers.py
    COMMENT "Checking the layers against layering/layers.txt"
    VERBATIM)
  add_custom_target(layering_check ALL DEPENDS ${stamp})
endfunction()
