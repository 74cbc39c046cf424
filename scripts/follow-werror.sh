# Sourced by the scripts that build trees. follow_werror TREE configures an existing TREE again when
# SETUP_WERROR is set in the environment (./test sets it) and the tree has another value: the
# environment decides (CMakeLists.txt).
follow_werror() {
  [ -z "${SETUP_WERROR+set}" ] || [ "$(sed -n 's/^SETUP_WERROR:BOOL=//p' "$1/CMakeCache.txt")" = "$SETUP_WERROR" ] ||
    cmake "$1"
}
