# Driving Quillmere from outside, as a person at the keyboard and mouse would:
# a private X server with a window manager, xdotool for input, ImageMagick for
# pictures of the screen. Sourced by the end-to-end test and by
# scripts/screenshots; nothing here knows the program's insides.
#
# Every wait polls (50 ms steps) with a deadline instead of sleeping for a
# fixed time, so a slow machine (or a sanitizer build) only makes it slower.

XD_POLL=0.05
XD_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

xd_log() { echo "[$(date +%T.%3N)] $*"; }

xd_fail()
{
    echo "FAIL: $*" >&2
    if [ -n "${XD_SHOTS:-}" ] && [ -n "${DISPLAY:-}" ]; then
        import -window root "$XD_SHOTS/failure.png" 2>/dev/null || true
        echo "screen at the failure: $XD_SHOTS/failure.png" >&2
    fi
    if [ -n "${XD_SHOTS:-}" ] && [ -s "${XD_WORK:-}/program.log" ]; then
        cp "$XD_WORK/program.log" "$XD_SHOTS/program.log"
        echo "the program's output (last lines; all in $XD_SHOTS/program.log):" >&2
        tail -n 30 "$XD_WORK/program.log" >&2
    fi
    exit 1
}

# xd_start_session WORKDIR: a fresh X server (first free display, chosen by the
# server itself) with openbox, and a clean HOME and runtime folder for the program.
xd_start_session()
{
    XD_WORK=$1
    mkdir -p "$XD_WORK/home" "$XD_WORK/runtime"
    chmod 700 "$XD_WORK/runtime"
    local fdfile="$XD_WORK/display"
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >"$XD_WORK/xvfb.log" 2>&1 &
    XD_XVFB_PID=$!
    local i
    for ((i = 0; i < 200; i++)); do
        [ -s "$fdfile" ] && break
        kill -0 "$XD_XVFB_PID" 2>/dev/null || xd_fail "Xvfb did not start: $(cat "$XD_WORK/xvfb.log")"
        sleep $XD_POLL
    done
    [ -s "$fdfile" ] || xd_fail "Xvfb gave no display number"
    export DISPLAY=":$(tr -dc 0-9 <"$fdfile")"
    export HOME="$XD_WORK/home" XDG_RUNTIME_DIR="$XD_WORK/runtime"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export QT_QPA_PLATFORM=xcb
    unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
    openbox --sm-disable >"$XD_WORK/openbox.log" 2>&1 &
    XD_WM_PID=$!
    for ((i = 0; i < 200; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep $XD_POLL
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || xd_fail "openbox did not start"
    # The pointer starts away from everything the pictures look at.
    xdotool mousemove 1270 1010
}

xd_stop_session()
{
    local pid
    for pid in ${XD_APP_PID:-} ${XD_WM_PID:-} ${XD_XVFB_PID:-}; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in ${XD_APP_PID:-} ${XD_WM_PID:-} ${XD_XVFB_PID:-}; do
        wait "$pid" 2>/dev/null || true
    done
    XD_APP_PID= XD_WM_PID= XD_XVFB_PID=
}

# xd_start_program PROGRAM [ARGS...]: runs it in the background; its output goes to program.log.
xd_start_program()
{
    "$@" >"$XD_WORK/program.log" 2>&1 </dev/null &
    XD_APP_PID=$!
}

xd_program_running() { kill -0 "$XD_APP_PID" 2>/dev/null; }

# The program's windows on the screen, one id a line (menus included).
xd_windows() { xdotool search --onlyvisible --class quillmere 2>/dev/null | sort -n || true; }

xd_name() { xdotool getwindowname "$1" 2>/dev/null || true; }

# Menus, tool tips and drop-down lists are the windows the window manager
# leaves alone (override-redirect); their window type is not always set.
xd_is_popup() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }

# xd_geometry ID: sets X Y W H to the window's place on the screen.
xd_geometry()
{
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "X=" $4}
        /Absolute upper-left Y/ {print "Y=" $4} /Width:/ {print "W=" $2} /Height:/ {print "H=" $2}')"
}

# xd_wait_name REGEX [SECONDS]: the id of a shown window whose title matches.
xd_wait_name()
{
    local regex=$1 limit=${2:-20} i id
    for ((i = 0; i < limit * 20; i++)); do
        id=$(xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        xd_program_running || xd_fail "the program ended while waiting for a window named '$regex'"
        sleep $XD_POLL
    done
    xd_fail "no window named '$regex' within ${limit}s"
}

# xd_wait_main [SECONDS]: the id of the main window once it is shown maximised
# (as wide as the screen).
xd_wait_main()
{
    local limit=${1:-20} i id X Y W H
    for ((i = 0; i < limit * 20; i++)); do
        for id in $(xdotool search --onlyvisible --name '^Quillmere$' 2>/dev/null || true); do
            xd_geometry "$id"
            [ "$W" -eq "$(xwininfo -root | awk '/Width:/ {print $2}')" ] && { echo "$id"; return 0; }
        done
        xd_program_running || xd_fail "the program ended before its main window showed"
        sleep $XD_POLL
    done
    xd_fail "the main window did not open maximised within ${limit}s"
}

# xd_wait_gone ID [SECONDS]
xd_wait_gone()
{
    local id=$1 limit=${2:-20} i
    for ((i = 0; i < limit * 20; i++)); do
        xd_windows | grep -qx "$id" || return 0
        sleep $XD_POLL
    done
    xd_fail "window $id ($(xd_name "$id")) still shown after ${limit}s"
}

# xd_wait_new_window "BEFORE" [SECONDS]: the id of a program window, not a popup,
# that was not among BEFORE (an earlier xd_windows).
xd_wait_new_window()
{
    local before=$1 limit=${2:-20} i id
    for ((i = 0; i < limit * 20; i++)); do
        for id in $(xd_windows); do
            grep -qx "$id" <<<"$before" && continue
            xd_is_popup "$id" && continue
            echo "$id"
            return 0
        done
        xd_program_running || xd_fail "the program ended while waiting for a new window"
        sleep $XD_POLL
    done
    xd_fail "no new window within ${limit}s"
}

# xd_wait_active ID [SECONDS]: keys typed next go to that window.
xd_wait_active()
{
    local id=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] && return 0
        sleep $XD_POLL
    done
    xd_fail "window $id ($(xd_name "$id")) did not become active"
}

# xd_menu ALT_KEY ENTRY_KEY: opens a menu by its access key, waits until it is
# shown, then picks the entry by its access key.
xd_menu()
{
    local before i id opened=
    before=$(xd_windows)
    xdotool key "$1"
    for ((i = 0; i < 200 && !opened; i++)); do
        for id in $(xd_windows); do
            grep -qx "$id" <<<"$before" && continue
            xd_is_popup "$id" && { opened=$id; break; }
        done
        [ -n "$opened" ] || sleep $XD_POLL
    done
    [ -n "$opened" ] || { xd_program_running || xd_fail "the program ended before menu $1"; xd_fail "menu $1 did not open"; }
    xdotool key "$2"
    xd_wait_gone "$opened" 10
}

# xd_type TEXT: types into the focused control.
xd_type() { xdotool type --delay 15 -- "$1"; }

# xd_shot NAME [WINDOW]: a picture of the whole screen, or of one window with
# its frame, in $XD_SHOTS.
xd_shot()
{
    local out="$XD_SHOTS/$1.png"
    if [ -n "${2:-}" ]; then
        local X Y W H frame
        xd_geometry "$2"
        # Take the window manager's frame (title bar, borders) along.
        frame=$(xprop -id "$2" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9][0-9, ]*$' || true)
        local l=0 r=0 t=0 b=0
        [ -n "$frame" ] && IFS=', ' read -r l r t b <<<"$frame"
        import -window root -crop "$((W + l + r))x$((H + t + b))+$((X - l))+$((Y - t))" +repage "$out"
    else
        import -window root "$out"
    fi
}

# xd_toolbar_button WINDOW N: sets BX BY to the screen centre of picture button
# N of the main window's toolbar (numbered from 1 with the separators counted,
# as the toolbar's own table numbers them).
#
# Found from a picture of the window's top 160 pixels: the rows that hold
# anything but the background form bands (the menu bar's captions first, the
# toolbar's pictures second; full-width lines are borders, not bands). Along
# the toolbar band the columns that hold anything form clusters: a picture is
# a cluster at least 5 pixels wide, a separator a narrow line. The buttons are
# the pictures in order, so button N is picture N minus the separators before
# it. The layout of 20 places with separators at 5, 8, 13, 15 and 19 is
# checked, so a changed toolbar or theme fails here rather than clicking the
# wrong button.
xd_toolbar_button()
{
    local id=$1 n=$2 X Y W H
    xd_geometry "$id"
    local clusters
    clusters=$(import -window root -crop "${W}x160+${X}+${Y}" +repage -colorspace gray -depth 8 -compress none pgm:- |
        awk -f "$XD_HERE/toolbar.awk")
    local layout
    layout=$(awk '{ printf "%s", ($4 == "picture" ? "B" : "|") }' <<<"$clusters")
    [ "$layout" = "BBBB|BB|BBBB|B|BBB|B" ] ||
        xd_fail "toolbar not recognised (found '$layout' in: $(tr '\n' ';' <<<"$clusters"))"
    local line
    line=$(sed -n "${n}p" <<<"$clusters")
    [ "$(awk '{print $4}' <<<"$line")" = picture ] || xd_fail "toolbar place $n is a separator"
    BX=$((X + $(awk '{ print int(($1 + $2) / 2) }' <<<"$line")))
    BY=$((Y + $(awk '{ print $3 }' <<<"$line")))
}

# xd_click X Y: a left click there, the pointer then moved out of the way so no
# tool tip or hover shows in later pictures.
xd_click()
{
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool click 1
    xdotool mousemove 1270 1010
}
