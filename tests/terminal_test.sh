#!/usr/bin/env bash
# The operator prompt on a real terminal: each case runs the program in a
# tmux pane (a pseudo-terminal of its own) and talks to it with send-keys.
#
#   terminal_test.sh TARVELD MKDWG
#
# Checks that a key is taken without Enter and without echo, that a cursor
# key answers nothing (two keys, each asking again), that y answers yes,
# that Ctrl-C at the prompt ends the program with the terminal's settings as
# they were and so does any other signal that ends a program (TERM, USR1,
# ALRM), the shell seeing the program ended by that signal, that with standard output redirected the question still shows
# on the terminal, and with a data format on the terminal alone, and that with standard input not the terminal (ended or
# closed) every question is answered N by itself, and that a drawing read
# from standard input (a pipe, a file) leaves the keys to the terminal. Exits 77 (skipped) when
# tmux is missing. Every tmux server has its own -L socket and is killed at
# the end of its case; every wait is a bounded poll.
set -euo pipefail

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed: the prompt cannot be tested on a terminal"
  exit 77
fi

tarveld=$(realpath "$1")
mkdwg=$(realpath "$2")

work=$(mktemp -d -t tarveld-terminal-XXXXXX)
# The -L sockets go under the case's own directory, and with it.
export TMUX_TMPDIR=$work
unset TMUX
socket=""
cleanup() {
  if [ -n "$socket" ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

printf 'set -g remain-on-exit on\nset -g history-limit 10000\n' >"$work/tmux.conf"
printf 'title PLAN\ndefine DESK 1\n' >"$work/plan.txt"
failures=0
case_name=""

fail() {
  echo "FAIL [$case_name]: $*"
  echo "--- pane:"
  pane || true
  echo "---"
  failures=$((failures + 1))
  return 1
}

# Starts a case: a fresh directory and a tmux server of its own, whose one
# pane runs the program through a small wrapper that keeps the terminal's
# settings from before and after, and the exit status.
#   start NAME PROGRAM-ARGUMENTS-AND-REDIRECTIONS [COMMAND-THAT-FEEDS-A-PIPE]
start() {
  local feed=${3:-}
  case_name=$1
  dir="$work/$case_name"
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<EOF
cd '$dir'
stty -g >stty.before
# A trap, not an ignored signal: the program must get Ctrl-C as it is.
trap ':' INT
${feed:+$feed | }'$tarveld' $2
code=\$?
# The settings are saved before the status, which the cases wait for.
stty -g >stty.after
echo \$code >status
EOF
  socket="tarveld-$$-$case_name"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s t -x 100 -y 40 "exec bash '$dir/run.sh'"
}

finish_case() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  socket=""
}

pane() {
  tmux -L "$socket" capture-pane -p -J -S - -t t
}

count() {
  local n
  n=$(pane | grep -o -F -- "$1" | wc -l) || true
  echo "${n:-0}"
}

# Waits (at most 10 seconds, and no longer than the program runs) until the
# pane shows text at least n times.
wait_for() {
  local text=$1 n=${2:-1} i ended
  for ((i = 0; i < 200; i++)); do
    ended=0
    [ -s "$dir/status" ] && ended=1
    [ "$(count "$text")" -ge "$n" ] && return 0
    if [ "$ended" -eq 1 ]; then
      fail "the program ended without showing '$text' x$n"
      return 1
    fi
    sleep 0.05
  done
  fail "timed out waiting for '$text' x$n"
}

# Waits until the program has put the terminal into its key-by-key mode:
# only then is a key or a signal taken by the prompt itself.
wait_raw() {
  local tty i
  tty=$(tmux -L "$socket" display-message -p -t t '#{pane_tty}')
  for ((i = 0; i < 200; i++)); do
    stty -F "$tty" -a 2>/dev/null | grep -q -- '-icanon' && return 0
    sleep 0.05
  done
  fail "the terminal never left line mode"
}

# Waits until the program has ended; prints its exit status.
wait_status() {
  local i
  for ((i = 0; i < 200; i++)); do
    if [ -s "$dir/status" ]; then
      cat "$dir/status"
      return 0
    fi
    sleep 0.05
  done
  echo "none"
}

expect_status() {
  local got
  got=$(wait_status)
  [ "$got" = "$1" ] || fail "exit status $got, not $1"
}

expect_count() {
  local got
  got=$(count "$1")
  [ "$got" -eq "$2" ] || fail "'$1' shown $got times, not $2"
}

keys() {
  tmux -L "$socket" send-keys -t t "$@"
}

question="try again [Y/N]?"
missing="MISSING.DWG: No such file or directory"

run_case() {
  "$@" || true
  finish_case
}

# A key is taken as it is pressed, without Enter, and not shown.
key_without_enter() {
  start key_without_enter "MISSING.DWG -O"
  wait_for "$question" && wait_raw || return
  keys -l q
  wait_for "$question" 2 || return
  [ "$(count q)" -eq 0 ] || fail "the key q was echoed"
  keys -l n
  expect_status 3
  expect_count "$question" 2
  expect_count "$missing" 1
}

# A cursor key is two keys, each asking again; y then answers yes: the
# drawing, put in place meanwhile, is opened and read.
arrow_then_yes() {
  start arrow_then_yes "PLAN.DWG -O"
  wait_for "$question" && wait_raw || return
  keys Up
  wait_for "$question" 3 || return
  [ ! -s "$dir/status" ] || fail "a cursor key answered the question"
  "$mkdwg" "$work/plan.txt" "$dir/PLAN.DWG"
  keys -l y
  expect_status 0
  wait_for DESK
  # Not one question more: neither key of the cursor key was taken twice.
  expect_count "$question" 3
  expect_count "PLAN.DWG: No such file or directory" 1
}

# Ctrl-C at the prompt ends the program, with the terminal as it was.
ctrl_c_restores_the_terminal() {
  start ctrl_c "MISSING.DWG -O"
  wait_for "$question" && wait_raw || return
  keys C-c
  expect_status 130
  [ -s "$dir/stty.after" ] || fail "no settings after the run"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "terminal settings changed: $(cat "$dir/stty.before") -> $(cat "$dir/stty.after")"
}

# Any signal whose default action ends the program, sent at the prompt: the
# terminal is put back, and the program still ends by that signal.
signal_restores_the_terminal() {
  local sig=$1 shell_pid program_pid
  start "signal_$sig" "MISSING.DWG -O"
  wait_for "$question" && wait_raw || return
  shell_pid=$(tmux -L "$socket" display-message -p -t t '#{pane_pid}')
  program_pid=$(pgrep -P "$shell_pid") || { fail "no program under the pane's shell"; return; }
  kill -s "$sig" "$program_pid"
  expect_status $((128 + $(kill -l "$sig")))
  [ -s "$dir/stty.after" ] || fail "no settings after the run"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "terminal settings changed: $(cat "$dir/stty.before") -> $(cat "$dir/stty.after")"
}

# The comparison above can see a terminal left in key-by-key mode: a program
# killed outright at the prompt cannot put it back.
killed_program_leaves_the_terminal_raw() {
  local shell_pid program_pid
  start killed "MISSING.DWG -O"
  wait_for "$question" && wait_raw || return
  shell_pid=$(tmux -L "$socket" display-message -p -t t '#{pane_pid}')
  program_pid=$(pgrep -P "$shell_pid") || { fail "no program under the pane's shell"; return; }
  kill -KILL "$program_pid"
  expect_status 137
  ! cmp -s "$dir/stty.before" "$dir/stty.after" || fail "the settings compare equal after all"
}

# Standard output into a file: the question is in the file, and on the
# terminal too, so that the operator sees what is asked.
redirected_output() {
  start redirected "MISSING.DWG -O >out.txt"
  wait_for "$question" && wait_raw || return
  wait_for "$missing" || return
  keys -l n
  expect_status 3
  local want
  want=$(printf '\n\r\n\r\n%s\n%s\n\n\r\n' "$missing" "$question" | od -c)
  [ "$(od -c <"$dir/out.txt")" = "$want" ] || fail "out.txt holds $(od -c <"$dir/out.txt")"
}

# With a data format, the question is on the terminal and nowhere in the
# data; a Y after the drawing is put in place gives data and nothing else.
data_formats_keep_the_question_out() {
  local format
  for format in csv json; do
    # The cost file is in place before the program starts and reads it.
    mkdir -p "$work/data_$format"
    printf 'DESK\n10\n' >"$work/data_$format/tarveld.dat"
    start "data_$format" "PLAN.DWG -F$format >out.$format"
    wait_for "$question" && wait_raw || return
    wait_for "PLAN.DWG: No such file or directory" || return
    printf 'title PLAN\ngroup\nplace 1 x2\ndefine DESK 1\n' >"$dir/placed.txt"
    "$mkdwg" "$dir/placed.txt" "$dir/PLAN.DWG" >/dev/null
    keys -l y
    expect_status 0
    grep -q -F "try again" "$dir/out.$format" && fail "the question is in the $format data"
    grep -q -F "DESK" "$dir/out.$format" || fail "no DESK in the $format data"
    finish_case
  done
}

# Standard input that is not the terminal: at its end, or closed. No key
# can come, so the question is answered N at once and the run ends alone.
input_not_the_terminal() {
  local input
  for input in "</dev/null" "<&-"; do
    start "input_$([ "$input" = "<&-" ] && echo closed || echo null)" "MISSING.DWG -O $input"
    expect_status 3
    expect_count "$question" 1
    finish_case
  done
}

# The drawing on standard input, from a pipe and from a file: the keys come
# from the terminal, so the drawing's bytes answer nothing. A q asks again,
# an n gives the missing cost file up; the terminal is as it was.
drawing_on_standard_input() {
  local how input
  "$mkdwg" "$work/plan.txt" "$work/PLAN.DWG" >/dev/null
  for how in pipe file; do
    if [ "$how" = pipe ]; then
      start stdin_pipe "- -Cnone.dat" "cat '$work/PLAN.DWG'"
    else
      start stdin_file "- -Cnone.dat <'$work/PLAN.DWG'"
    fi
    wait_for "$question" && wait_raw || return
    keys -l q
    wait_for "$question" 2 || return
    keys -l n
    expect_status 2
    expect_count "$question" 2
    cmp -s "$dir/stty.before" "$dir/stty.after" || fail "terminal settings changed"
    finish_case
  done
  # And with a cost file, the list: no question, no key.
  mkdir -p "$work/stdin_list"
  printf 'DESK\n10\n' >"$work/stdin_list/tarveld.dat"
  start stdin_list "- <'$work/PLAN.DWG'"
  expect_status 0
  wait_for "Drawing: PLAN"
  expect_count "$question" 0
}

run_case key_without_enter
run_case arrow_then_yes
run_case ctrl_c_restores_the_terminal
for sig in TERM USR1 ALRM; do run_case signal_restores_the_terminal "$sig"; done
run_case killed_program_leaves_the_terminal_raw
run_case redirected_output
run_case data_formats_keep_the_question_out
run_case input_not_the_terminal
run_case drawing_on_standard_input

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all terminal cases passed"
