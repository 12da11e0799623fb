#!/usr/bin/env bash
# Makes the pictures of README.md and of the user guide (docs/guide/) from the
# program itself, so that they show the window as it is now.
#
#   scripts/guide-shots.sh [picture...]    (all of them when none is named)
#
# Each picture gets a run of the built program of its own, in a world of its
# own: home, settings, support and temporary folders in a fresh temporary
# folder (seeded with a privacy answer, settings and a session), its own
# virtual X display (xvfb-run), the phone remote on 127.0.0.1 only and motion
# reduced. The main window is pictured by the program's own --shot; a dialog
# is opened with --open (or clicked open as a user would), found by its title
# with xdotool and taken from the display with ImageMagick's import, cropped to
# the window and reduced to a 256-colour palette. The plug-in pictures show a
# few of the test plug-ins built beside the program, found by a scan in the
# plug-in manager as a user makes one.
#
# The program runs as one copy per machine. GUIDE_SHOTS_LOCK, when set, names
# a lock file that each picture's run holds (flock) while it runs.
# ORVEL_PROGRAM names another build of the program.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="${ORVEL_PROGRAM:-$root/build/bin/Orvel Rack}"
images="$root/docs/guide/images"
screen="1920x1080x24"

say() { echo "guide-shots: $*" >&2; }

# ---------------------------------------------------------------------------
# The seeded world

# The settings file as the program stores it (JUCE's XML properties); each
# argument is key=value.
write_settings() {
    local file="$1"; shift
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo
        echo '<PROPERTIES>'
        local pair key value
        for pair in "$@"; do
            key="${pair%%=*}"
            value="${pair#*=}"
            value="${value//&/&amp;}"; value="${value//</&lt;}"; value="${value//>/&gt;}"; value="${value//\"/&quot;}"
            printf '  <VALUE name="%s" val="%s"/>\n' "$key" "$value"
        done
        echo '</PROPERTIES>'
    } > "$file"
}

# A fresh world in $1: the consent question answered (nothing shared), the
# routing line under the top bar hidden unless the picture wants it.
make_world() {
    local world="$1"
    mkdir -p "$world/config/Orvel Audio/Orvel Rack" "$world/home/Documents" "$world/home/Music" \
             "$world/support" "$world/tmp"
    echo '{"v": 1, "usage": false, "crash": false, "deviceId": "guide-shots", "policyVersion": 1, "askedAt": "2026-01-01T00:00:00Z"}' \
        > "$world/support/privacy.json"
}

app_data() { echo "$1/config/Orvel Audio/Orvel Rack"; }

# The session of the pictures: a small band on 16 channels, five mixes, a
# running order and two user keys.
show_session() {
    local names=("Kick" "Snare" "Hi-hat" "Tom" "Bass DI" "Gtr L" "Gtr R" "Keys L" "Keys R" "Lead vox" "BV 1" "BV 2"
                 "Sax" "Talk" "Playback L" "Playback R")
    local colours=("ffe0503c" "ffe0503c" "ffe0503c" "ffe0503c" "ffe0a03c" "ff3cb4e0" "ff3cb4e0" "ffa078e0" "ffa078e0"
                   "ff50c878" "ff50c878" "ff50c878" "ffe0c83c" "ffc8c8c8" "ff787878" "ff787878")
    local faders=(-2 -4 -9 -6 -3 -7 -7 -8 -8 0 -5 -5 -6 -10 -12 -12)
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    printf '<TarvikSession version="3" channelCount="16">'
    local c
    for c in "${!names[@]}"; do
        printf '<Channel index="%d" name="%s" colour="%s" faderDb="%s"%s/>' "$c" "${names[$c]}" "${colours[$c]}" \
            "${faders[$c]}" "$([[ $c -eq 9 ]] && echo ' armed="1"')"
    done
    local buses=("Wedge 1" "Wedge 2" "IEM Vox" "Stream" "Verb")
    for c in "${!buses[@]}"; do
        printf '<Bus index="%d" name="%s"/>' "$c" "${buses[$c]}"
    done
    printf '<Scenes current="1">'
    printf '<Scene name="Walk in" fade="0" plugins="1"/><Scene name="Opener" fade="2" plugins="1"/>'
    printf '<Scene name="Ballad" fade="3" plugins="1"/><Scene name="Speech" fade="0" plugins="1"/>'
    printf '</Scenes><UserKeys>'
    printf '<Key index="0" name="Talk" kind="mute" channels="13" colour="ffe0503c"/>'
    printf '<Key index="1" name="Band" kind="mute" channels="0 1 2 3 4 5 6 7 8" colour="ff3cb4e0"/>'
    printf '</UserKeys></TarvikSession>\n'
}

# ---------------------------------------------------------------------------
# On the display (run by xvfb-run with DISPLAY set)

# Reduces a PNG to a 256-colour palette in place.
small_png() {
    convert "$1" -strip +dither -colors 256 -define png:compression-level=9 "PNG8:$1.tmp" && mv "$1.tmp" "$1"
}

# The program's own picture of its main window: shot <out.png> <arguments...>
shot_main() {
    local out="$1"; shift
    "$program" "$@" --shot "$world/shot.png" 4 > "$world/program.log" 2>&1 || {
        say "the program did not write its picture for $(basename "$out"):"; cat "$world/program.log" >&2; return 1; }
    cp "$world/shot.png" "$out"
    small_png "$out"
}

# Waits up to 60 s for a visible window of the program whose title matches
# the pattern and prints its id.
wait_for_window() {
    local pattern="$1" ids
    for _ in $(seq 600); do
        ids="$(xdotool search --all --onlyvisible --pid "$pid" --name "$pattern" 2> /dev/null || true)"
        if [[ -n "$ids" && "$(wc -l <<< "$ids")" -eq 1 ]]; then
            echo "$ids"
            return 0
        fi
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    say "no window called \"$pattern\" showed:"; cat "$world/program.log" >&2
    return 1
}

# Takes pictures of the screen into $1 until two in a row differ in fewer
# pixels than a clock's digits make (the top bar's elapsed time runs on).
wait_for_steady_screen() {
    local file="$1"
    import -window root "$world/before.png"
    for _ in $(seq 60); do
        sleep 0.4
        import -window root "$file"
        local changed
        changed="$(compare -metric AE "$world/before.png" "$file" null: 2>&1 || true)"
        [[ "${changed%% *}" =~ ^[0-9.e+]+$ ]] && (( $(printf '%.0f' "${changed%% *}") < 400 )) && return 0
        mv "$file" "$world/before.png"
    done
    say "the screen never settled"
    return 1
}

# Waits up to 30 s until the pixel at X,Y in the window is brighter than
# half white: bright_at <window> <X,Y>
bright_at() {
    local X Y WIDTH HEIGHT SCREEN WINDOW at="$2" level
    eval "$(xdotool getwindowgeometry --shell "$1")"
    for _ in $(seq 100); do
        import -window root "$world/look.png"
        level="$(convert "$world/look.png" -crop "1x1+$((X + ${at%,*}))+$((Y + ${at#*,}))" -colorspace gray \
                 -format '%[fx:int(255*p)]' info:)"
        (( level > 128 )) && return 0
        sleep 0.3
    done
    say "nothing bright showed at $at"
    return 1
}

# Waits up to 120 s until the program's settings list N known plug-ins (a
# scan stores the list there as it goes, as an XML element in its VALUE).
wait_for_plugins() {
    local settings
    settings="$(app_data "$world")/Orvel Rack.settings"
    for _ in $(seq 400); do
        [[ -f "$settings" ]] && (( $(grep -o '<PLUGIN ' "$settings" | wc -l) >= $1 )) && return 0
        sleep 0.3
    done
    say "the scan did not find $1 plug-ins"
    return 1
}

# The geometry of a window as WIDTHxHEIGHT+X+Y.
geometry_of() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# A window of the running program, taken from the display:
#   shot_window <out.png> <title pattern> <crop> <program arguments...>
# where crop is "window" (the window called so), "main" (the main window) or
# "area:WIDTHxHEIGHT+X+Y" (from the main window's corner).
# STEPS, when set, are done in order once the window shows, as a user would:
# "click:X,Y" clicks at X, Y in the main window, "wclick:X,Y" in the window
# last waited for, "return" presses Return in it, "plugins:N" waits until
# the settings list N known plug-ins, "bright:X,Y" waits until
# the pixel there is bright (a light button that shows over the dark window
# when what it belongs to has opened), "window:PATTERN" waits for the window whose title matches and takes it as
# the window to picture (a menu's window is called "menu").
shot_window() {
    local out="$1" pattern="$2" crop="$3"; shift 3
    "$program" "$@" > "$world/program.log" 2>&1 &
    pid=$!
    local window main step
    if ! window="$(wait_for_window "$pattern")" || ! main="$(wait_for_window '^Orvel Rack$')"; then
        kill "$pid"; wait "$pid" || true; return 1
    fi
    # The pointer starts in the middle of the screen, where a window's help
    # card would show: into a corner, where it rests on nothing.
    xdotool mousemove 1919 1079
    for step in ${STEPS:-}; do
        case "$step" in
            click:*) local at="${step#click:}"
                     xdotool mousemove --window "$main" "${at%,*}" "${at#*,}"
                     sleep 0.3
                     xdotool click 1 ;;
            wclick:*) local at="${step#wclick:}"
                     xdotool mousemove --window "$window" "${at%,*}" "${at#*,}"
                     sleep 0.3
                     xdotool click 1 ;;
            return)  xdotool windowfocus --sync "$window"
                     xdotool key Return ;;
            plugins:*) wait_for_plugins "${step#plugins:}" || { kill "$pid"; wait "$pid" || true; return 1; } ;;
            bright:*) bright_at "$main" "${step#bright:}" || { kill "$pid"; wait "$pid" || true; return 1; } ;;
            window:*) window="$(wait_for_window "${step#window:}")" || { kill "$pid"; wait "$pid" || true; return 1; } ;;
        esac
        sleep 0.3
    done
    wait_for_steady_screen "$world/screen.png" || { kill "$pid"; wait "$pid" || true; return 1; }
    case "$crop" in
        window) convert "$world/screen.png" -crop "$(geometry_of "$window")" +repage "$out" ;;
        main)   convert "$world/screen.png" -crop "$(geometry_of "$main")" +repage "$out" ;;
        area:*) # WIDTHxHEIGHT+X+Y from the main window's corner, which may reach past its edge.
                local X Y WIDTH HEIGHT SCREEN WINDOW size="${crop#area:}"
                eval "$(xdotool getwindowgeometry --shell "$main")"
                local rest="${size#*+}"
                convert "$world/screen.png" -crop "${size%%+*}+$((X + ${rest%+*}))+$((Y + ${rest#*+}))" +repage "$out" ;;
    esac
    kill "$pid"
    wait "$pid" || true
    small_png "$out"
}

# The main window with the show's session.
picture_main_window() {
    show_session > "$(app_data "$world")/Autosave.orvelrack"
    write_settings "$(app_data "$world")/Orvel Rack.settings" "routing.bandHidden=1"
    shot_main "$images/main-window.png" --demo 16 --outs 8 --no-welcome
}

seed_show() {
    show_session > "$(app_data "$world")/Autosave.orvelrack"
    write_settings "$(app_data "$world")/Orvel Rack.settings" "routing.bandHidden=1" "$@"
}

# The home screen of a first start, with the last mix to go back to.
picture_home_screen() {
    show_session > "$(app_data "$world")/Autosave.orvelrack"
    shot_window "$images/home-screen.png" '^Orvel Rack$' main --demo 16 --outs 8
}

picture_quick_setup() {
    seed_show
    shot_window "$images/quick-setup.png" '^Quick setup$' window --demo 16 --outs 8 --no-welcome --open quick-setup
}

# A dialog or panel the command line's --open names, over the show's session:
#   open_picture <picture> <--open name> <title pattern> <window|main>
open_picture() {
    seed_show
    shot_window "$images/$1.png" "$3" "$4" --demo 16 --outs 8 --no-welcome --open "$2"
}

picture_audio_io()       { open_picture audio-io audio-io '^Audio I/O setup$' window; }
picture_routing()        { open_picture routing routing '^Routing$' window; }
picture_scene_list()     { STEPS="bright:335,507" open_picture scene-list scene-list '^Orvel Rack$' main; }
picture_user_key()       { open_picture user-key user-key '^User Key 1$' window; }
picture_desk_guide()     { open_picture desk-guide desk-guide '^Desk setup$' window; }
picture_privacy()        { open_picture privacy privacy '^Orvel Rack$' main; }
picture_learn()          { open_picture learn learn '^Orvel Rack$' main; }

# The plug-ins of the pictures: a few of the small test plug-ins this project
# builds (one of the maker's own, the rest another maker's), in the home
# folder's VST3 folder, where the plug-in manager's scan looks.
guide_plugins=(OrvelTestGain OrvelTestStereoGain OrvelTestLatency OrvelTestSidechain)
plugin_list() { echo "$cache/pluginList.settings"; }

link_plugins() {
    mkdir -p "$world/home/.vst3"
    local name
    for name in "${guide_plugins[@]}"; do
        [[ -d "$test_plugins/$name.vst3" ]] || { say "there is no $test_plugins/$name.vst3 (make guide-shots builds it)."; return 1; }
        ln -s "$test_plugins/$name.vst3" "$world/home/.vst3/$name.vst3"
    done
}

# The plug-in manager after a scan, as a user makes one: Options..., "Scan
# for new or updated VST3 plug-ins" (the menu's last item), Scan. The list it
# stores in the settings is kept for the pictures with plug-ins.
picture_plugin_manager() {
    seed_show
    link_plugins
    STEPS="wclick:35,580 window:^menu$ wclick:120,132 window:^Select.folders return plugins:${#guide_plugins[@]} window:^Plugin.manager$" \
        shot_window "$images/plugin-manager.png" '^Plugin manager$' window --demo 16 --outs 8 --no-welcome --open plugin-manager
    python3 - "$(app_data "$world")/Orvel Rack.settings" "$(plugin_list)" << 'PY'
import sys, xml.etree.ElementTree as tree
value = next(v for v in tree.parse(sys.argv[1]).getroot() if v.get("name") == "pluginList")
tree.ElementTree(value).write(sys.argv[2], encoding="unicode")
PY
}

# The show's session with plug-ins in its chains, from the list the scan
# stored: the maker's own on the drums, another maker's (in the sandbox) on
# the bass and the lead vocal.
seed_plugins() {
    [[ -s "$(plugin_list)" ]] || { say "the plug-in list is missing: make the plugin-manager picture first."; return 1; }
    local settings autosave
    settings="$(app_data "$world")/Orvel Rack.settings"
    autosave="$(app_data "$world")/Autosave.orvelrack"
    show_session > "$autosave"
    write_settings "$settings" "routing.bandHidden=1"
    python3 - "$settings" "$autosave" "$(plugin_list)" "$test_plugins" << 'PY'
import os, sys, xml.etree.ElementTree as tree
settings, autosave, saved, folder = sys.argv[1:5]
properties = tree.parse(settings)
value = tree.parse(saved).getroot()
# The scan found them in the scan's own home folder, which is gone.
for plugin in value.iter("PLUGIN"):
    plugin.set("file", os.path.join(folder, os.path.basename(plugin.get("file"))))
properties.getroot().append(value)
properties.write(settings, encoding="UTF-8", xml_declaration=True)
plugins = {p.get("name"): p for p in value.iter("PLUGIN")}
session = tree.parse(autosave)
chains = {0: ["OrvelTestGain"], 1: ["OrvelTestGain"], 4: ["OrvelTestSidechain", "OrvelTestGain"],
          9: ["OrvelTestLatency", "OrvelTestGain"]}
for channel in session.getroot().iter("Channel"):
    for name in chains.get(int(channel.get("index")), []):
        insert = tree.SubElement(channel, "Insert", {"bypassed": "0"})
        insert.append(plugins[name])
session.write(autosave, encoding="UTF-8", xml_declaration=True)
PY
}

# The strips with their plug-ins, and the search that "+ Insert" opens.
picture_plugin_strips() {
    seed_plugins
    shot_window "$images/plugin-strips.png" '^Orvel Rack$' area:1100x330+24+190 \
        --demo 16 --outs 8 --no-welcome
}

picture_plugin_search() {
    seed_plugins
    STEPS="click:297,304" shot_window "$images/plugin-search.png" '^Orvel Rack$' main --demo 16 --outs 8 --no-welcome
}

# The phone remote switched on: its QR code, address and PIN.
picture_remote_panel() {
    seed_show "remote.enabled=1"
    shot_window "$images/remote-panel.png" '^Phone & tablet remote$' window --demo 16 --outs 8 --no-welcome --remote-panel
}

# The main menu, clicked open with the top bar's Menu button, and the
# X32 / M32 page behind its item (clicked where the menu shows it for this
# session).
picture_main_menu() {
    seed_show
    STEPS="click:1387,35 window:^menu$" shot_window "$images/main-menu.png" '^Orvel Rack$' main --demo 16 --outs 8 --no-welcome
}

picture_desk_network() {
    seed_show
    STEPS="click:1387,35 window:^menu$ click:108,655 window:^X32.*M32$" \
        shot_window "$images/desk-network.png" '^Orvel Rack$' window --demo 16 --outs 8 --no-welcome
}

# REC's menu, clicked open in the top bar.
picture_record_menu() {
    seed_show
    STEPS="click:1252,35 window:^menu$" shot_window "$images/record-menu.png" '^Orvel Rack$' area:700x300+860+0 --demo 16 --outs 8 --no-welcome
}

# A first start on a desk's interface: routed one to one, with the green line
# that says so under the top bar.
picture_one_to_one() {
    shot_window "$images/one-to-one.png" '^Orvel Rack$' main --demo 16 --outs 16 --no-welcome
}

# The volunteer view, locked with the engineer PIN 2468 (stored as the
# program stores it: libsodium's Argon2id hash).
pin_hash() {
    python3 - "$1" << 'PY'
import ctypes, sys
sodium = ctypes.CDLL("libsodium.so.23")
assert sodium.sodium_init() >= 0
out = ctypes.create_string_buffer(sodium.crypto_pwhash_strbytes())
pin = sys.argv[1].encode()
sodium.crypto_pwhash_opslimit_interactive.restype = ctypes.c_ulonglong
sodium.crypto_pwhash_memlimit_interactive.restype = ctypes.c_size_t
if sodium.crypto_pwhash_str(out, pin, ctypes.c_ulonglong(len(pin)),
                            ctypes.c_ulonglong(sodium.crypto_pwhash_opslimit_interactive()),
                            ctypes.c_size_t(sodium.crypto_pwhash_memlimit_interactive())) != 0:
    sys.exit("Could not hash the PIN.")
print(out.value.decode())
PY
}

picture_volunteer_view() {
    seed_show "volunteer.locked=1" "volunteer.pinHash=$(pin_hash 2468)"
    shot_main "$images/volunteer-view.png" --demo 16 --outs 8 --no-welcome
}

# The start after an unclean exit: the running marker left behind.
picture_safe_mode() {
    seed_show
    echo "2026-01-01T00:00:00.000Z" > "$(app_data "$world")/running.marker"
    shot_window "$images/safe-mode.png" '^Orvel Rack$' main --demo 16 --outs 8 --no-welcome
}

# The consent question of a first start, before any answer is stored.
picture_consent() {
    seed_show
    rm "$world/support/privacy.json"
    STEPS="bright:584,515" shot_window "$images/consent.png" '^Orvel Rack$' main --demo 16 --outs 8 --no-welcome
}

all_pictures=(plugin-manager plugin-strips plugin-search main-window home-screen quick-setup audio-io routing scene-list user-key
              desk-guide remote-panel privacy learn main-menu desk-network record-menu one-to-one volunteer-view
              safe-mode consent)

# ---------------------------------------------------------------------------

if [[ "${1:-}" == "--on-display" ]]; then
    world="$3"
    "picture_${2//-/_}"
    exit
fi

# One picture: a fresh world, the environment pointing into it, a display.
run_picture() {
    local name="$1" world status=0
    world="$(mktemp -d "${TMPDIR:-/tmp}/orvel-guide-shots.XXXXXX")"
    make_world "$world"
    (
        export cache test_plugins
        export HOME="$world/home" XDG_CONFIG_HOME="$world/config" ORVEL_AUDIO_SUPPORT_DIR="$world/support" \
               TMPDIR="$world/tmp" ORVEL_REMOTE_LISTEN=127.0.0.1 ORVEL_REDUCE_MOTION=1 \
               ORVEL_CONNECT_SERVER="http://127.0.0.1:9/"
        command=(xvfb-run -a -s "-screen 0 $screen" bash "$root/scripts/guide-shots.sh" --on-display "$name" "$world")
        if [[ -n "${GUIDE_SHOTS_LOCK:-}" ]]; then
            flock "$GUIDE_SHOTS_LOCK" "${command[@]}"
        else
            "${command[@]}"
        fi
    ) || status=$?
    rm -rf "$world"
    return $status
}

for tool in xvfb-run xdotool import convert; do
    command -v "$tool" > /dev/null || { say "$tool is missing (make deps installs it)."; exit 1; }
done
[[ -x "$program" ]] || { say "there is no program at $program (make build makes it)."; exit 1; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
# The test plug-ins are built beside the program, in the build folder.
test_plugins="$(cd "$(dirname "$program")/.." && pwd)/testplugins"
# What one picture leaves for the next (the scanned plug-in list).
cache="$(mktemp -d "${TMPDIR:-/tmp}/orvel-guide-shots-run.XXXXXX")"
trap 'rm -rf "$cache"' EXIT
mkdir -p "$images"

wanted=("$@")
[[ ${#wanted[@]} -gt 0 ]] || wanted=("${all_pictures[@]}")

for name in "${wanted[@]}"; do
    [[ " ${all_pictures[*]} " == *" $name "* ]] || { say "there is no picture called $name."; exit 1; }
    say "$name"
    # A loaded machine can be slow past a deadline: a picture that failed is
    # taken once more.
    run_picture "$name" || { say "$name once more"; run_picture "$name"; }
done
