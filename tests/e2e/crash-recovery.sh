#!/usr/bin/env bash
# A crash costs no typing: the real Quillmere is typed into, killed with
# SIGKILL once its copy has settled after the last key, and started again.
# The next start asks to restore the text; Enter (Yes) puts it back as unsaved
# edits, Save writes it through the Save As dialog, and Exit then leaves no
# copy. Then a large page opened from the command line is edited in the middle
# and at the end and killed the same way: restored and saved, its bytes are
# exactly the file's with the two edits, and its copy never held the page
# itself. Last, a recovery folder that cannot be written is said once, in a
# note that leaves the keys to the page.
#
#   crash-recovery.sh PROGRAM SHOTS_DIR
set -euo pipefail

program=$1
XD_SHOTS=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xdrive.sh"

mkdir -p "$XD_SHOTS"
rm -f "$XD_SHOTS"/*.png "$XD_SHOTS"/program.log
tmp=$(mktemp -d /tmp/quillmere-crash.XXXXXX)
trap 'xd_stop_session; cp "$tmp/program.log" "$XD_SHOTS/" 2>/dev/null; rm -rf "$tmp"' EXIT
work="$tmp/work"
mkdir -p "$work"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1"
# Under the sanitizers: leaks of the system's libraries (D-Bus, the X
# libraries) are reported with no frame of ours, so the report is read below
# rather than deciding the exit status.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"
source_dir=$(cd "$here/../.." && pwd)

xd_start_session "$tmp"
recovery="$XDG_DATA_HOME/quillmere/recovery"

# The copy a second or so after the last key: once it is there and has not
# changed (its file, its size) for a second and a half. Sets copy.
wait_copy_settled()
{
    local last= now same=0 i
    sleep 1
    # Up to a minute: under the sanitizers a thousand Down keys on the large
    # page take the program a while to go through.
    for ((i = 0; i < 1200; i++)); do
        now=$(stat -c '%n %i %s' "$recovery"/*.recovery 2>/dev/null | head -n 1 || true)
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            ((++same >= 30)) && break
        else
            same=0
            last=$now
        fi
        sleep $XD_POLL
    done
    copy=${last%% *}
    [ -n "$copy" ] || xd_fail "no recovery copy in $recovery 60s after typing"
}
typed="Typed before the crash"

# --- First run: type, wait for the copy, kill ------------------------------------
xd_start_program "$program"
main=$(xd_wait_main)
xd_wait_active "$main"
xdotool key ctrl+Home Down Down Down Down Down Down
xd_type "$typed"
wait_copy_settled
[ "$(stat -c %a "$copy")" = 600 ] || xd_fail "the copy is readable by others: $(stat -c %a "$copy")"
[ "$(stat -c %a "$recovery")" = 700 ] || xd_fail "the recovery folder is open to others: $(stat -c %a "$recovery")"
xd_shot 01-typed
kill -KILL "$XD_APP_PID"
wait "$XD_APP_PID" 2>/dev/null || true
XD_APP_PID=
[ "$(ls "$recovery" | wc -l)" -eq 1 ] || xd_fail "expected one copy after the kill: $(ls "$recovery")"

# --- Second run: the question, Yes, the text is back -----------------------------
xd_start_program "$program"
main=$(xd_wait_main)
box=$(xd_wait_new_window "$main")
xd_wait_active "$box"
[ "$(xd_name "$box")" = "Quillmere" ] || xd_fail "expected the restore question, got '$(xd_name "$box")'"
xd_shot 02-restore-question
xdotool key Return                   # Yes is the default
xd_wait_gone "$box"
xd_wait_active "$main"
xd_shot 03-restored

# The restored text is unsaved: Save asks for a name and writes it.
before=$(xd_windows)
xd_menu alt+f s
dialog=$(xd_wait_new_window "$before")
[ "$(xd_name "$dialog")" = "Save As" ] || xd_fail "Save showed '$(xd_name "$dialog")', not the Save As dialog"
xd_wait_active "$dialog"
xdotool key ctrl+a
xd_type "$work/restored"
xdotool key Return
xd_wait_gone "$dialog"
for ((i = 0; i < 200; i++)); do
    [ -s "$work/restored.html" ] && break
    sleep $XD_POLL
done
grep -q -- "$typed" "$work/restored.html" || xd_fail "the typed text is not in the saved page"
[ "$(sed -n 7p "$work/restored.html" | tr -d '\r')" = "$typed" ] || xd_fail "the typed line is not line 7"
xd_log "restored and saved ($(stat -c %s "$work/restored.html") bytes)"

# --- Exit: saved, so no question; a normal end leaves no copy --------------------
xd_end_program() {
    xd_wait_active "$main"
    xd_menu alt+f x
    for ((i = 0; i < 600; i++)); do
        xd_program_running || break
        sleep $XD_POLL
    done
    xd_program_running && xd_fail "the program is still running 30s after Exit"
    status=0
    wait "$XD_APP_PID" || status=$?
    XD_APP_PID=
    [ "$status" -eq 0 ] || xd_fail "the program ended with status $status: $(tail -n 20 "$tmp/program.log")"
    [ -z "$(ls -A "$recovery")" ] || xd_fail "copies left after a normal end: $(ls "$recovery")"
}
xd_end_program

# --- A large page: edited in the middle and at the end, killed, restored -------
# 2000 lines of 1000 bytes, CR LF: a page the editor holds as a large one.
large="$work/large.html"
awk 'BEGIN { pad = sprintf("%*s", 980, ""); gsub(/ /, "x", pad);
             for (i = 1; i <= 2000; i++) printf "<p>%04d %s</p>\r\n", i, pad }' >"$large"
large_size=$(stat -c %s "$large")
# What the page is to be: MIDDLE before line 1001, END after the last line's text.
awk 'BEGIN { RS = "\n"; ORS = "\n" } NR == 1001 { $0 = "MIDDLE" $0 } { print }' "$large" |
    head -c $((large_size + 6 - 2)) >"$tmp/expected"
printf 'END\r\n' >>"$tmp/expected"

xd_start_program "$program" "$large"
main=$(xd_wait_main)
xd_wait_active "$main"
xdotool key ctrl+Home
xdotool key --delay 2 --repeat 1000 Down
xd_type "MIDDLE"
xdotool key ctrl+End
xd_type "END"
wait_copy_settled
# The page's file is the copy's base: the copy is the edits, not the page.
[ "$(stat -c %s "$copy")" -lt 65536 ] || xd_fail "the copy of the large page holds $(stat -c %s "$copy") bytes"
xd_shot 04-large-typed
kill -KILL "$XD_APP_PID"
wait "$XD_APP_PID" 2>/dev/null || true
XD_APP_PID=

xd_start_program "$program"
main=$(xd_wait_main)
box=$(xd_wait_new_window "$main")
xd_wait_active "$box"
[ "$(xd_name "$box")" = "Quillmere" ] || xd_fail "expected the restore question, got '$(xd_name "$box")'"
xdotool key Return
xd_wait_gone "$box"
xd_wait_active "$main"
xd_shot 05-large-restored
# Saved to its own file, which is as the copy found it: no dialog, no question.
xd_menu alt+f s
for ((i = 0; i < 200; i++)); do
    [ "$(stat -c %s "$large")" -ne "$large_size" ] && break
    sleep $XD_POLL
done
cmp -s "$large" "$tmp/expected" ||
    xd_fail "the saved large page is not the file with the two edits: $(cmp "$large" "$tmp/expected")"
xd_log "large page restored and saved ($(stat -c %s "$large") bytes)"
xd_end_program

# --- A recovery folder that cannot be written: said once, typing goes on -------
rmdir "$recovery"
printf 'not a folder' >"$recovery"
xd_start_program "$program"
main=$(xd_wait_main)
xd_wait_active "$main"
before=$(xd_windows)
xdotool key ctrl+End
xd_type "first"
note=$(xd_wait_new_window "$before")
[ "$(xd_name "$note")" = "Quillmere" ] || xd_fail "expected the note, got '$(xd_name "$note")'"
# The note takes no keys: typing goes on into the page, and it is not said again.
sleep 0.5
active=$(xdotool getactivewindow)
[ "$active" = "$main" ] || xd_fail "the note took the keyboard from the page ($(xd_name "$active"))"
xd_type "second"
sleep 3
xd_type "third"
sleep 2
xd_shot 06-cannot-copy-note
shown=$(xd_windows | grep -vx "$main" | while read -r id; do xd_is_popup "$id" || echo "$id"; done | wc -l)
[ "$shown" -eq 1 ] || xd_fail "expected one note, $shown windows are up besides the main window"
xd_wait_active "$main"
before=$(xd_windows)
xd_menu alt+f a
dialog=$(xd_wait_new_window "$before")
[ "$(xd_name "$dialog")" = "Save As" ] || xd_fail "Save As showed '$(xd_name "$dialog")'"
xd_wait_active "$dialog"
xdotool key ctrl+a
xd_type "$work/typed-on"
xdotool key Return
xd_wait_gone "$dialog"
for ((i = 0; i < 200; i++)); do
    [ -s "$work/typed-on.html" ] && break
    sleep $XD_POLL
done
grep -q "firstsecondthird" "$work/typed-on.html" || xd_fail "keys typed while the note was up did not reach the page"
xd_log "cannot copy: said once, typing went on"
xd_wait_active "$main"
xd_menu alt+f x
for ((i = 0; i < 600; i++)); do
    xd_program_running || break
    sleep $XD_POLL
done
xd_program_running && xd_fail "the program is still running 30s after Exit"
wait "$XD_APP_PID" || xd_fail "the program ended with an error: $(tail -n 20 "$tmp/program.log")"
XD_APP_PID=

if grep -q 'ERROR: AddressSanitizer\|runtime error:' "$tmp/program.log"; then
    xd_fail "the sanitizers found an error while the program ran"
fi
ours=$(awk -v prog="$program" -v src="$source_dir/src/" '
    /^(Direct|Indirect) leak of/ { block = $0; inblock = 1; mine = 0; next }
    inblock && /^$/ { if (mine) print block; inblock = 0; next }
    inblock { block = block "\n" $0 }
    # The allocator frames are the sanitizer runtime itself (linked into the
    # program by clang), not code of ours.
    inblock && !/ in (__interceptor_|operator new|operator delete|malloc|calloc|realloc)/ {
        if (index($0, prog) || index($0, src)) mine = 1
    }
    END { if (inblock && mine) print block }' "$tmp/program.log")
[ -z "$ours" ] || xd_fail "leaks of our own code: $ours"
xd_log "passed"
