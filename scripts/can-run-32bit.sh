#!/usr/bin/env bash
# Exits 0 when this machine's kernel runs 32-bit x86 programs (what Wine needs to run the 32-bit
# Windows modules); otherwise prints the reason and exits 1. It builds and runs a three-instruction
# i386 program.
set -uo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '.globl _start\n_start:\n  movl $1, %%eax\n  xorl %%ebx, %%ebx\n  int $0x80\n' >"$dir/exit.s"
if ! as --32 "$dir/exit.s" -o "$dir/exit.o" 2>"$dir/why" || ! ld -m elf_i386 "$dir/exit.o" -o "$dir/exit" 2>>"$dir/why"; then
  echo "cannot build a 32-bit test program: $(head -1 "$dir/why")"
  exit 1
fi
if ! why=$("$dir/exit" 2>&1); then
  why=$( (exec "$dir/exit") 2>&1 | sed 's/.*: //' | head -1)
  echo "this machine's kernel cannot run 32-bit programs (${why:-the test program failed})"
  exit 1
fi
exit 0
