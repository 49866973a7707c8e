#!/usr/bin/env bash
# A user's day with the real Quillmere, driven only through the keyboard and the
# mouse in a private X server: the splash, typing, Bold from the toolbar, cut
# and paste, Save with the dialog and a name typed without extension, the
# wizard and Save As, Replace All, View As Webpage, and Exit with unsaved edits
# answered Cancel and then No; then a second run started with a page as a file
# manager starts it, F6 to the file panel, a picture put in by keys, Ctrl+S and
# Ctrl+Q. The saved files are compared byte for byte with
# what the user's actions must give; a picture of the screen is kept for every
# step.
#
#   user-day.sh PROGRAM SHOTS_DIR
set -euo pipefail

program=$1
XD_SHOTS=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xdrive.sh"

# Under AddressSanitizer: the browser engine's own prebuilt library frees some
# objects through a base type of another size, which the sanitizer reports as
# a mismatch although nothing of ours is involved (the preview's unit test
# turns the same check off).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}new_delete_type_mismatch=0"

mkdir -p "$XD_SHOTS"
rm -f "$XD_SHOTS"/*.png "$XD_SHOTS"/*.expected "$XD_SHOTS"/*.actual "$XD_SHOTS"/program.log
tmp=$(mktemp -d /tmp/quillmere-e2e.XXXXXX)
trap 'xd_stop_session; cp "$tmp/program.log" "$XD_SHOTS/" 2>/dev/null; rm -rf "$tmp"' EXIT
work="$tmp/work"     # where the user keeps the pages
# Leak checking keeps the project's suppressions and adds the browser engine's
# (the sanitizer reads one file: the later suppressions= wins).
supp=
IFS=: read -ra lsan_options <<<"${LSAN_OPTIONS:-}"
for option in "${lsan_options[@]}"; do
    case $option in suppressions=*) supp=${option#suppressions=} ;; esac
done
cat ${supp:+"$supp"} "$here/../lsan-browser.supp" >"$tmp/lsan.supp"
# A leak whose report is left and has no frame of ours is the engine's too,
# from a library it has unloaded by then (the report cannot name it), so the
# sanitizers do not decide the exit status: the report is read below.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$tmp/lsan.supp:exitcode=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1"
source_dir=$(cd "$here/../.." && pwd)
mkdir -p "$work"

crlf=$'\r\n'
# lines TEXT...: the texts joined by CR LF, without one after the last.
lines() { local IFS=$'\x01'; local s="$*"; printf '%s' "${s//$'\x01'/$crlf}"; }

# expect_file PATH CONTENT: the file holds exactly these bytes.
expect_file()
{
    local path=$1
    [ -f "$path" ] || xd_fail "$path was not written"
    if ! cmp -s "$path" <(printf '%s' "$2"); then
        printf '%s' "$2" >"$XD_SHOTS/$(basename "$path").expected"
        cp "$path" "$XD_SHOTS/$(basename "$path").actual"
        xd_fail "$path differs from what was typed: see $XD_SHOTS/$(basename "$path").{expected,actual}"
    fi
}

# wait_file PATH: a save has written the file (it may arrive a moment after the key).
wait_file()
{
    local i
    for ((i = 0; i < 200; i++)); do
        [ -s "$1" ] && return 0
        sleep $XD_POLL
    done
    xd_fail "$1 was not written"
}

# check_sanitizers: the sanitizers' findings in the run that just ended, when
# the program was built with them: any error, and any leak that our code allocated.
check_sanitizers()
{
    if grep -q 'ERROR: AddressSanitizer\|runtime error:' "$tmp/program.log"; then
        xd_fail "the sanitizers found an error while the program ran"
    fi
    local ours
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
}

started=$SECONDS
xd_start_session "$tmp"
xd_log "X server $DISPLAY, HOME $HOME"

# --- Start: the splash first, then the maximised main window --------------------
xd_start_program "$program"
splash=
for ((i = 0; i < 400; i++)); do
    splash=$(xd_windows | head -n 1)
    [ -n "$splash" ] && break
    xd_program_running || xd_fail "the program ended at start: $(cat "$tmp/program.log")"
    sleep $XD_POLL
done
[ -n "$splash" ] || xd_fail "no window within 20s of start"
xd_shot 01-splash
xd_geometry "$splash"
[ "$W" -lt 1000 ] || xd_fail "the first window is not the splash (${W}x${H})"
xd_log "splash ${W}x${H}"

main=$(xd_wait_main)
xd_wait_gone "$splash" 10
xd_wait_active "$main"
xd_shot 02-main-window
xd_log "main window $main"

# --- Type into the page, Bold from the toolbar, cut and paste --------------------
# The start-up page: the caret stands at its start. Line 7 is the first empty
# line of the body.
xdotool key ctrl+Home Down Down Down Down Down Down
xd_type "Ann Lee wrote this page"
xdotool key Return
xd_shot 03-typed

xd_toolbar_button "$main" 16
xd_log "toolbar button 16 (Bold) at $BX,$BY"
xd_click "$BX" "$BY"
xdotool key Up Up End
xd_type "Bold words"
xd_shot 04-bold

# Select "Ann Lee " with Shift+Right, cut it, paste it after "<B>".
xdotool key Up Home
for ((i = 0; i < 8; i++)); do xdotool key shift+Right; done
xd_shot 05-selected
xdotool key ctrl+x
xdotool key Down Home Right Right Right ctrl+v
xd_shot 06-cut-and-pasted

startup_head=$(lines "<HTML><HEAD>" "<TITLE>ENTER YOUR PAGE TITLE HERE</TITLE>" \
    '<META NAME="Generator" CONTENT="Quillmere">' "</HEAD>" "" "<BODY>")
typed_page="$startup_head$crlf$(lines "wrote this page" "<B>Ann Lee Bold words" "</B>" "" "" "" "" "" "" "" "" \
    "</BODY></HTML>")$crlf"

# --- Save: the dialog, a name without extension ---------------------------------
before=$(xd_windows)
xd_menu alt+f s
dialog=$(xd_wait_new_window "$before")
[ "$(xd_name "$dialog")" = "Save As" ] || xd_fail "Save showed '$(xd_name "$dialog")', not the Save As dialog"
xd_wait_active "$dialog"
xdotool key ctrl+a
xd_type "$work/mypage"
xd_shot 07-save-dialog
xdotool key Return
xd_wait_gone "$dialog"
wait_file "$work/mypage.html"
expect_file "$work/mypage.html" "$typed_page$crlf"
xd_log "saved mypage.html ($(stat -c %s "$work/mypage.html") bytes)"

# --- The wizard, filled in through its fields with Tab and Enter ----------------
xd_wait_active "$main"
xd_menu alt+h h
step=$(xd_wait_name '^HTML Wizrd - Step 1$')
xd_wait_active "$step"
xdotool key ctrl+a
xd_type "White"                      # background colour
xdotool key Tab Tab ctrl+a           # the link colour stays unset
xd_type "paper.gif"
xdotool key Tab
xd_type "Ann"
xdotool key Tab ctrl+a
xd_type "me.jpg"
xd_shot 08-wizard-step1 "$step"
xdotool key Return                   # Next
step2=$(xd_wait_name '^HTML Wizard - Step 2$')
xd_wait_active "$step2"
xd_type "30"
xdotool key Tab
xd_type "Leeds"
xdotool key Tab Tab                  # no state or province
xd_type "England"
xd_shot 09-wizard-step2 "$step2"
xdotool key Return                   # Next
step3=$(xd_wait_name '^HTML Wizard - Step 3$')
xd_wait_active "$step3"
xd_type "chess and running"
xdotool key Tab ctrl+a
xd_type "pets.html"
xdotool key Tab Tab ctrl+a           # link 2 stays unset
xd_type "garden.html"
xdotool key Tab Tab                  # link 4 stays unset
xd_type "ann.lee"
xd_shot 10-wizard-step3 "$step3"
before=$(xd_windows)
xdotool key alt+f                    # Finished
box=$(xd_wait_new_window "$before")
xd_wait_active "$box"
xd_shot 11-wizard-finished
for id in $(xd_windows); do
    case "$(xd_name "$id")" in HTML\ Wiz*) xd_fail "a wizard step is still shown after Finished" ;; esac
done
xdotool key Return                   # dismisses "The data has been saved..."
xd_wait_gone "$box"

wizard_page=$(lines "<HTML>" "<HEAD><TITLE>Ann's Personal Web Page</TITLE>" \
    '<META NAME="Generator" CONTENT="Quillmere">' "</HEAD>" "" \
    '<BODY BGCOLOR="White" BACKGROUND="paper.gif">' "" \
    "<CENTER>" "Welcome to Ann's Web Page" "</CENTER>" \
    "<CENTER>" '<IMG SRC="me.jpg">' "</CENTER>" \
    "<P> " "Hi my name is Ann, and I am 30 years old.</P>" "" \
    "<P> " "I live in Leeds, England.</P>" "" \
    "<P> " "Some of my hobbies are: <BR>" "chess and running.</P>" "" "" \
    "<P>" "Some of my favorite links are: <BR>" "<CENTER>" \
    '<A HREF="pets.html">pets.html</A><BR>' '<A HREF="garden.html">garden.html</A><BR>' "" \
    "<P>" '<A HREF="MAILTO:ann.lee">ann.lee</A><BR>' "</BODY>" "</HTML>")

# The page is only in the editor; the first page has been saved, so Save would
# overwrite it: Save As gives the home page a file of its own.
xd_wait_active "$main"
before=$(xd_windows)
xd_menu alt+f a
dialog=$(xd_wait_new_window "$before")
[ "$(xd_name "$dialog")" = "Save As" ] || xd_fail "Save As showed '$(xd_name "$dialog")'"
xd_wait_active "$dialog"
xdotool key ctrl+a
xd_type "$work/home"
xdotool key Return
xd_wait_gone "$dialog"
wait_file "$work/home.html"
expect_file "$work/home.html" "$wizard_page$crlf"
expect_file "$work/mypage.html" "$typed_page$crlf"
xd_shot 12-wizard-page-saved
xd_log "saved home.html ($(stat -c %s "$work/home.html") bytes)"

# --- Find and replace all ------------------------------------------------------
# Replace needs a Find first: Find selects the first match and hides the dialog;
# the menu brings it back with the Replace buttons enabled.
xd_wait_active "$main"
xd_menu alt+e f
find=$(xd_wait_name '^Search & Replace$')
xd_wait_active "$find"
xd_type "ann"                        # letter case ignored: Ann and ann alike
xdotool key Tab
xd_type "Jo"
xd_shot 13-find-dialog
xdotool key Return                   # Find
xd_wait_gone "$find"
xd_wait_active "$main"
xd_shot 14-found
xd_menu alt+e f
find=$(xd_wait_name '^Search & Replace$')
xd_wait_active "$find"
# The focus comes back to the replacement box; Tab passes Find, Find Again and
# Replace on the way to Replace All.
xdotool key Tab Tab Tab Tab
before=$(xd_windows)
xdotool key space                    # Replace All
box=$(xd_wait_new_window "$before")
xd_shot 15-done-replacing
xdotool key Return                   # dismisses "Done replacing"
xd_wait_gone "$box"
xd_wait_active "$find"
xd_shot 16-after-replace-all
xdotool key Escape                   # Cancel closes the dialog
xd_wait_gone "$find"
xd_wait_active "$main"

xd_menu alt+f s                      # saved before: writes without a dialog
replaced_page=${wizard_page//[Aa][Nn][Nn]/Jo}
for ((i = 0; i < 100; i++)); do
    cmp -s "$work/home.html" <(printf '%s' "$replaced_page$crlf") && break
    sleep $XD_POLL
done
expect_file "$work/home.html" "$replaced_page$crlf"
xd_log "replaced and saved home.html ($(stat -c %s "$work/home.html") bytes)"

# --- View As Webpage --------------------------------------------------------------
xd_menu alt+v v
# Maximised, the preview's caption joins the frame's: "Quillmere - Web Browser - [title]".
browser=$(xd_wait_name '^Quillmere - Web Browser - \[.*\]$' 30)
xd_log "preview window $browser"
# The page is drawn when its dark text shows on the browser's white area
# (a little dark on mostly white), the same in two pictures one after the other
# so that a window still being painted does not count.
xd_geometry "$browser"
drawn= last=
for ((i = 0; i < 300; i++)); do
    mean=$(import -window root png:- | convert - -crop "$((W - 40))x$((H - 160))+$((X + 20))+$((Y + 120))" +repage \
        -colorspace gray -threshold 50% -format '%[fx:mean]' info: 2>/dev/null || echo 1)
    if awk -v m="$mean" 'BEGIN { exit !(m < 0.9995 && m > 0.98) }' && [ "$mean" = "$last" ]; then
        drawn=1
        break
    fi
    last=$mean
    sleep $XD_POLL
done
xd_shot 17-preview
[ -n "$drawn" ] || xd_fail "the preview showed no page within 30s"
expect_file "$work/home.html" "$replaced_page$crlf"

# --- Exit with unsaved edits: Cancel, then No -------------------------------------
# Back to the editor the way a person would: close the preview's frame.
xd_wait_active "$browser"
xdotool key alt+F4
xd_wait_gone "$browser" 10
xdotool windowactivate "$main" 2>/dev/null || true
xd_wait_active "$main"
# An edit after the last save: Exit asks although the page has been saved.
xdotool key ctrl+End
xd_type "unsaved words"
# The unsaved edit is kept in a recovery copy meanwhile.
for ((i = 0; i < 400; i++)); do
    grep -qs "unsaved words" "$XDG_DATA_HOME"/quillmere/recovery/*.recovery && break
    sleep $XD_POLL
done
grep -qs "unsaved words" "$XDG_DATA_HOME"/quillmere/recovery/*.recovery ||
    xd_fail "no recovery copy of the unsaved edit within 20s"
xd_shot 18-unsaved-edit

before=$(xd_windows)
xd_menu alt+f x
box=$(xd_wait_new_window "$before")
xd_wait_active "$box"
xd_shot 19-exit-question
xdotool key Escape                   # Cancel
xd_wait_gone "$box"
xd_program_running || xd_fail "the program ended although Exit was cancelled"
xd_windows | grep -qx "$main" || xd_fail "the main window went although Exit was cancelled"
xd_wait_active "$main"
xd_shot 20-exit-cancelled

before=$(xd_windows)
xd_menu alt+f x
box=$(xd_wait_new_window "$before")
xd_wait_active "$box"
xd_shot 21-exit-question-again
xdotool key alt+n                    # No
for ((i = 0; i < 600; i++)); do
    xd_program_running || break
    sleep $XD_POLL
done
xd_program_running && xd_fail "the program is still running 30s after Exit answered No"
status=0
wait "$XD_APP_PID" || status=$?
XD_APP_PID=
xd_shot 22-ended
[ "$status" -eq 0 ] || xd_fail "the program ended with status $status: $(tail -n 20 "$tmp/program.log")"

check_sanitizers

# No answered: the edit is lost and nothing more was written, not even a
# recovery copy of it.
[ -z "$(ls -A "$XDG_DATA_HOME/quillmere/recovery" 2>/dev/null)" ] ||
    xd_fail "recovery copies left after Exit answered No: $(ls "$XDG_DATA_HOME/quillmere/recovery")"
[ "$(cd "$work" && ls | tr '\n' ' ')" = "home.html mypage.html " ] ||
    xd_fail "unexpected files after the day: $(ls "$work")"
expect_file "$work/mypage.html" "$typed_page$crlf"
expect_file "$work/home.html" "$replaced_page$crlf"

# --- The next morning: a page handed over by the file manager -------------------
# Its "Open with" starts the program with the file. The keyboard alone does the
# rest: F6 to the file panel's file list, a picture put in with Enter, F6 back
# to the page, Ctrl+S (the page was opened, not saved: the Save As dialog asks,
# and replacing the file is confirmed), Ctrl+Q.
site_page="$HOME/index.html"
printf '%s' "$(lines "<HTML><BODY>" "</BODY></HTML>")$crlf" >"$site_page"
cp "$source_dir/resources/hicolor/16x16/org.quillmere.Quillmere.png" "$HOME/pic.png"
xd_start_program "$program" "$site_page"
main=$(xd_wait_main)
xd_wait_active "$main"
xd_shot 23-started-with-a-file
xdotool key ctrl+Home Down             # the start of "</BODY></HTML>"
xdotool key F6 F6 F6 F6                # tab strip, drive list, folder list, file list
xdotool key Home                       # the first picture of the Images tab
xd_shot 24-file-list-from-the-keyboard
xdotool key Return                     # puts the image tag in
xdotool key F6                         # back to the page
before=$(xd_windows)
xdotool key ctrl+s
dialog=$(xd_wait_new_window "$before")
[ "$(xd_name "$dialog")" = "Save As" ] || xd_fail "Ctrl+S showed '$(xd_name "$dialog")', not the Save As dialog"
xd_wait_active "$dialog"
xdotool key ctrl+a
xd_type "$site_page"
xd_shot 25-save-as-from-ctrl-s
before=$(xd_windows)
xdotool key Return
replace=$(xd_wait_new_window "$before")
xd_wait_active "$replace"
xdotool key alt+y                      # replace the file
xd_wait_gone "$dialog"
with_picture="$(lines "<HTML><BODY>" "" '<IMG SRC="pic.png">' "</BODY></HTML>")$crlf"
for ((i = 0; i < 200; i++)); do
    cmp -s "$site_page" <(printf '%s' "$with_picture") && break
    sleep $XD_POLL
done
expect_file "$site_page" "$with_picture"
xd_log "started with index.html, put the picture in by keys, saved with Ctrl+S"
# After the dialog and its question the window manager does not always give
# the main window the focus back; a person would click it.
xdotool windowactivate "$main" 2>/dev/null || true
xd_wait_active "$main"
xdotool key ctrl+q                     # saved and unchanged: ends without a question
for ((i = 0; i < 600; i++)); do
    xd_program_running || break
    sleep $XD_POLL
done
xd_program_running && xd_fail "the program is still running 30s after Ctrl+Q"
status=0
wait "$XD_APP_PID" || status=$?
XD_APP_PID=
[ "$status" -eq 0 ] || xd_fail "the second run ended with status $status: $(tail -n 20 "$tmp/program.log")"
check_sanitizers

xd_log "passed in $((SECONDS - started))s; pictures in $XD_SHOTS"
