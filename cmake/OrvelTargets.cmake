# Helpers that give every area of src/ one library, every area of tests/ one
# GoogleTest program, and every test plug-in a real .vst3 bundle.

set(ORVEL_WARNINGS -Wall -Wextra)

# orvel_add_area(<area> [DEPENDS <area>...] [LIBS <target>...] [EXCLUDE <regex>])
# Collects src/<area>/*.cpp into the library orvel_<area>. An area with no
# sources yet is an interface library, so the others can already depend on it.
# EXCLUDE leaves out the sources of sub-folders that are libraries of their own.
function(orvel_add_area area)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DEPENDS;LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    # A folder named "entry" holds a program's main(), which no library may carry.
    list(FILTER sources EXCLUDE REGEX "/entry/")
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    set(deps)
    foreach(dep IN LISTS ARG_DEPENDS)
        list(APPEND deps orvel_${dep})
    endforeach()
    if(sources)
        add_library(orvel_${area} STATIC ${sources})
        target_include_directories(orvel_${area} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_compile_options(orvel_${area} PRIVATE ${ORVEL_WARNINGS})
        target_link_libraries(orvel_${area} PUBLIC ${deps} ${ARG_LIBS} orvel_juce)
    else()
        add_library(orvel_${area} INTERFACE)
        target_include_directories(orvel_${area} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(orvel_${area} INTERFACE ${deps} ${ARG_LIBS} orvel_juce)
    endif()
endfunction()

# orvel_add_area_tests(<area> [LIBS <target>...] [PROPERTIES <ctest property> <value>...])
# Collects tests/<area>/*.cpp into the program tests_<area>; each GoogleTest
# case becomes its own CTest test. An area without test files adds nothing.
function(orvel_add_area_tests area)
    cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    # Test plug-ins (vst3/), child programs (programs/) and test kits (testdesk/, kit/) are built on their own.
    list(FILTER sources EXCLUDE REGEX "/(vst3|programs|testdesk|kit)/")
    if(NOT sources)
        return()
    endif()
    add_executable(tests_${area} ${sources})
    target_compile_options(tests_${area} PRIVATE ${ORVEL_WARNINGS})
    target_include_directories(tests_${area} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(tests_${area} PRIVATE orvel_${area} ${ARG_LIBS} orvel_test_main)
    add_dependencies(tests_${area} orvel_test_plugins)
    gtest_discover_tests(tests_${area}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${area} TIMEOUT 300 ${ARG_PROPERTIES}
        ENVIRONMENT "ORVEL_TEST_PLUGIN_DIR=${ORVEL_TEST_PLUGIN_DIR};ORVEL_BUILD_DIR=${PROJECT_BINARY_DIR};ORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# orvel_add_benchmark(<name> SOURCES <file>... LIBS <target>...)
# A Google Benchmark program; it builds with the tests and runs only on demand.
function(orvel_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${ORVEL_WARNINGS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvel_juce benchmark::benchmark)
    set_property(GLOBAL APPEND PROPERTY ORVEL_BENCHMARKS ${name})
endfunction()

# orvel_add_test_plugin(<Name> CODE <4 chars> SOURCES <file>... [MANUFACTURER <text>]
#                       [DEFINITIONS <NAME=value>...])
# Builds <Name>.vst3/Contents/x86_64-linux/<Name>.so under the test plug-in
# folder, with JUCE's VST3 wrapper compiled into the module itself.
# DEFINITIONS let several plug-ins share one source file.
function(orvel_add_test_plugin name)
    cmake_parse_arguments(ARG "SYNTH;MIDI_IN" "CODE;CATEGORY;MANUFACTURER;MANUFACTURER_CODE" "SOURCES;DEFINITIONS" ${ARGN})
    if(NOT ARG_CATEGORY)
        set(ARG_CATEGORY "Fx")
    endif()
    if(NOT ARG_MANUFACTURER)
        set(ARG_MANUFACTURER "Orvel Audio")
    endif()
    if(NOT ARG_MANUFACTURER_CODE)
        set(ARG_MANUFACTURER_CODE "Orvl")
    endif()
    set(synth 0)
    if(ARG_SYNTH)
        set(synth 1)
    endif()
    set(midiIn 0)
    if(ARG_MIDI_IN)
        set(midiIn 1)
    endif()
    string(SUBSTRING "${ARG_CODE}" 0 4 code)
    set(target plugin_${name})
    add_library(${target} MODULE ${ARG_SOURCES}
        "${ORVEL_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    target_link_libraries(${target} PRIVATE orvel_juce_plugin)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/plugins")
    _orvel_char_literal("${code}" plugin_code)
    _orvel_char_literal("${ARG_MANUFACTURER_CODE}" manufacturer_code)
    target_compile_definitions(${target} PRIVATE
        JucePlugin_Name="${name}"
        JucePlugin_Desc="${name}"
        JucePlugin_Manufacturer="${ARG_MANUFACTURER}"
        JucePlugin_ManufacturerWebsite=""
        JucePlugin_ManufacturerEmail=""
        JucePlugin_ManufacturerCode=${manufacturer_code}
        JucePlugin_PluginCode=${plugin_code}
        JucePlugin_IsSynth=${synth}
        JucePlugin_WantsMidiInput=${midiIn}
        JucePlugin_ProducesMidiOutput=0
        JucePlugin_IsMidiEffect=0
        JucePlugin_EditorRequiresKeyboardFocus=0
        JucePlugin_Version=1.0.0
        JucePlugin_VersionString="1.0.0"
        JucePlugin_VersionCode=0x10000
        JucePlugin_VSTUniqueID=JucePlugin_PluginCode
        JucePlugin_Vst3Category="${ARG_CATEGORY}"
        JucePlugin_Vst3ComponentFlags=0
        JucePlugin_Enable_ARA=0
        ${ARG_DEFINITIONS})
    set(bundle "${ORVEL_TEST_PLUGIN_DIR}/${name}.vst3")
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME "${name}"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/x86_64-linux")
    add_dependencies(orvel_test_plugins ${target})
endfunction()

function(_orvel_char_literal text out)
    set(value 0)
    string(LENGTH "${text}" len)
    set(hex "0x")
    foreach(i RANGE 0 3)
        if(i LESS len)
            string(SUBSTRING "${text}" ${i} 1 ch)
            string(HEX "${ch}" h)
        else()
            set(h "20")
        endif()
        string(APPEND hex "${h}")
    endforeach()
    set(${out} ${hex} PARENT_SCOPE)
endfunction()
