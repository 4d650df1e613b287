# Precompiled headers. Nearly every source file starts by reading the same standard library and
# engine core headers (about 80,000 lines before its own code), so each module precompiles them
# once and its sources start from there. Modules whose compile flags match share one precompiled
# copy: one for the engine's lowest floors, one for the floors from the world up and the game's
# modules; those with flags of their own (SDL's defines) and each test program make their own.
# Off with -DZORV_PCH=OFF, which builds the same objects the slow way (a source that forgot one
# of its includes shows up there).
option(ZORV_PCH "Precompile the headers every module's sources share" ON)

# Below the world: the standard library and the engine core, which every floor stands on.
set(ZORV_PCH_CORE_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstring> <functional> <limits> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector>
    [["Engine/Core/CoreTypes.h"]] [["Engine/Core/Math/Math.h"]] [["Engine/Core/Math/Vector.h"]]
    [["Engine/Core/Math/Transform.h"]] [["Engine/Core/Math/LinearColor.h"]] [["Engine/Core/Name.h"]]
    [["Engine/Core/Log.h"]] [["Engine/Core/StringUtil.h"]] [["Engine/Core/Delegate.h"]])
# From the world up: objects, actors and the world itself.
set(ZORV_PCH_WORLD_HEADERS ${ZORV_PCH_CORE_HEADERS}
    [["Engine/Object/Object.h"]] [["Engine/World/Actor.h"]] [["Engine/World/World.h"]])
set(ZORV_PCH_TEST_HEADERS ${ZORV_PCH_WORLD_HEADERS} <gtest/gtest.h>)
# The engine floors the world stands on.
set(ZORV_PCH_CORE_TARGETS EngineCore EngineObject EngineAsset EngineImage EngineAutomation)

# Sources that build the plain way, each with its target: GCC 12 sees a string copy out of bounds
# in their long string building once their headers come precompiled (a false alarm of
# -Warray-bounds that follows the order the compiler reads things in), and the build stays free
# of warnings.
set(ZORV_PCH_SKIPPED_SOURCES
    "EngineRender|Source/Engine/Render/Private/GLSceneShaders.cpp"
    "ZorvaneTests|Tests/Zorvane/Notes/ZorvFieldNotesFormsTest.cpp"
    "zorv_bench|bench/HUDBench.cpp")

# A target that only holds one precompiled set for others to reuse.
function(zorv_pch_holder NAME)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${NAME}.cpp CONTENT "// Holds the headers ${NAME} precompiles for the modules.\n")
  add_library(${NAME} OBJECT ${CMAKE_BINARY_DIR}/${NAME}.cpp)
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/Source)
  target_precompile_headers(${NAME} PRIVATE ${ARGN})
endfunction()

# Whether a target names a library among its direct links.
function(zorv_links_to OUT TARGET LIBRARY)
  get_target_property(_links ${TARGET} LINK_LIBRARIES)
  if(_links AND LIBRARY IN_LIST _links)
    set(${OUT} TRUE PARENT_SCOPE)
  else()
    set(${OUT} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Gives every module library, test program and bench of the given folders its precompiled set.
# Called once every target exists.
function(zorv_precompile_modules)
  if(NOT ZORV_PCH)
    return()
  endif()
  zorv_pch_holder(ZorvPchCore ${ZORV_PCH_CORE_HEADERS})
  zorv_pch_holder(ZorvPchWorld ${ZORV_PCH_WORLD_HEADERS})
  set(_test_holder FALSE)
  foreach(_dir ${ARGN})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      get_target_property(_sources ${_t} SOURCES)
      list(LENGTH _sources _count)
      # Interface libraries compile nothing; a program of one file gains nothing.
      if(_type STREQUAL "INTERFACE_LIBRARY" OR _count LESS 2)
        continue()
      endif()
      zorv_links_to(_sdl ${_t} SDL2::SDL2)
      zorv_links_to(_gtest ${_t} GTest::gtest)
      if(_gtest)
        # SDL's defines change what the headers say: such a program makes its own set.
        if(_sdl)
          target_precompile_headers(${_t} PRIVATE ${ZORV_PCH_TEST_HEADERS})
        else()
          if(NOT _test_holder)
            zorv_pch_holder(ZorvPchTests ${ZORV_PCH_TEST_HEADERS})
            # GoogleTest's own defines come with its target, as they do for the programs (its
            # imported target is seen only where GoogleTest was looked up).
            find_package(GTest REQUIRED)
            target_link_libraries(ZorvPchTests PRIVATE GTest::gtest)
            set(_test_holder TRUE)
          endif()
          target_precompile_headers(${_t} REUSE_FROM ZorvPchTests)
        endif()
      elseif(_t IN_LIST ZORV_PCH_CORE_TARGETS)
        target_precompile_headers(${_t} REUSE_FROM ZorvPchCore)
      elseif(_sdl)
        target_precompile_headers(${_t} PRIVATE ${ZORV_PCH_WORLD_HEADERS})
      else()
        target_precompile_headers(${_t} REUSE_FROM ZorvPchWorld)
      endif()
    endforeach()
  endforeach()
  foreach(_entry ${ZORV_PCH_SKIPPED_SOURCES})
    string(REPLACE "|" ";" _fields "${_entry}")
    list(GET _fields 0 _target)
    list(GET _fields 1 _source)
    if(TARGET ${_target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${_source} TARGET_DIRECTORY ${_target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
