# JUCE's modules, compiled once into static libraries that every target links.
#
# JUCE's own CMake helpers add the module sources to each target that links a
# module, which would recompile the whole framework for every test program.
# Here the module sources are listed once: orvel_juce for the program, the
# tests and the benchmarks, and orvel_juce_plugin (position-independent, hidden
# visibility, plug-in client settings) for the test VST3 plug-ins.

find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVEL_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib
    freetype2 fontconfig alsa libcurl)

# Where Debian puts the module sources.
find_path(ORVEL_JUCE_MODULES juce_core/juce_core.h
    PATHS /usr/share/juce/modules NO_DEFAULT_PATH REQUIRED)

set(ORVEL_APP_NAME "Orvel Rack")
set(ORVEL_APP_VERSION "0.28.0")

# Every JUCE setting of the project, in one list.
set(ORVEL_JUCE_SETTINGS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_APPLICATION_NAME_STRING="${ORVEL_APP_NAME}"
    JUCE_APPLICATION_VERSION_STRING="${ORVEL_APP_VERSION}"
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

set(ORVEL_JUCE_MODULE_NAMES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils juce_osc juce_cryptography juce_dsp)

set(ORVEL_JUCE_PLUGIN_MODULE_NAMES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_processors)

function(_orvel_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    set(sources)
    set(available)
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND sources "${ORVEL_JUCE_MODULES}/${module}/${module}.cpp")
        list(APPEND available JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} SYSTEM PUBLIC
        "${ORVEL_JUCE_MODULES}"
        "${ORVEL_JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK")
    target_compile_definitions(${target} PUBLIC ${ORVEL_JUCE_SETTINGS} ${available} ${ARG_DEFINITIONS})
    target_compile_features(${target} PUBLIC cxx_std_17)
    # JUCE's own files are not ours to keep warning-free.
    target_compile_options(${target} PRIVATE -w)
    target_link_libraries(${target} PUBLIC PkgConfig::ORVEL_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt)
endfunction()

find_package(Threads REQUIRED)

_orvel_juce_library(orvel_juce
    MODULES ${ORVEL_JUCE_MODULE_NAMES}
    DEFINITIONS JUCE_STANDALONE_APPLICATION=1)

_orvel_juce_library(orvel_juce_plugin
    MODULES ${ORVEL_JUCE_PLUGIN_MODULE_NAMES}
    DEFINITIONS JUCE_STANDALONE_APPLICATION=0
        JucePlugin_Build_VST3=1 JucePlugin_Build_VST=0 JucePlugin_Build_AU=0
        JucePlugin_Build_AUv3=0 JucePlugin_Build_AAX=0 JucePlugin_Build_Standalone=0
        JucePlugin_Build_Unity=0 JucePlugin_Build_LV2=0)
set_target_properties(orvel_juce_plugin PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(orvel_juce_plugin PRIVATE JUCE_SHARED_CODE=1)
