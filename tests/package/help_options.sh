# help_options PROGRAM: the options that PROGRAM --help names, one a line.
help_options() {
  "$1" --help | grep -oE '(^|[][ ,|])--?[a-z][a-z-]*' | sed 's/^[][ ,|]*//' | sort -u
}
