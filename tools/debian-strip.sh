#!/bin/sh
# The strip of Debian's own package builds (dh_strip): symbols not needed for linking, and
# the compiler's .comment and .note sections, go. CMake runs it on each installed binary.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
