#!/usr/bin/env bash
# A crash costs no typing: the real Quillmere is typed into, killed with
# SIGKILL once its recovery copy holds the text, and started again. The next
# start asks to restore the text; Enter (Yes) puts it back as unsaved edits,
# Save writes it through the Save As dialog, and Exit then leaves no copy.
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
typed="Typed before the crash"

# --- First run: type, wait for the copy, kill ------------------------------------
xd_start_program "$program"
main=$(xd_wait_main)
xd_wait_active "$main"
xdotool key ctrl+Home Down Down Down Down Down Down
xd_type "$typed"
typed_at=$SECONDS
copy=
for ((i = 0; i < 400; i++)); do
    copy=$(grep -l -- "$typed" "$recovery"/*.recovery 2>/dev/null | head -n 1 || true)
    [ -n "$copy" ] && break
    sleep $XD_POLL
done
[ -n "$copy" ] || xd_fail "no recovery copy in $recovery held the typed text 20s after typing"
xd_log "recovery copy $(basename "$copy") about $((SECONDS - typed_at))s after the last key"
xd_shot 01-typed
# What the next start must give back: the copy's text (after its first line).
tail -n +2 "$copy" >"$tmp/copied-text"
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
printf '\r\n' >>"$tmp/copied-text"
cmp -s "$work/restored.html" "$tmp/copied-text" ||
    xd_fail "the saved page is not the text of the copy: $(od -c "$work/restored.html" | head -n 20)"
grep -q -- "$typed" "$work/restored.html" || xd_fail "the typed text is not in the saved page"
[ "$(sed -n 7p "$work/restored.html" | tr -d '\r')" = "$typed" ] || xd_fail "the typed line is not line 7"
xd_log "restored and saved ($(stat -c %s "$work/restored.html") bytes)"

# --- Exit: saved, so no question; a normal end leaves no copy --------------------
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
