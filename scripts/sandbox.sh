# Sourced by scripts that run our programs: a fresh temporary folder ($sandbox, named after the
# first argument) with private HOME and XDG folders inside, so that nothing touches the user's
# own folders or settings. The caller removes $sandbox when it is done.
sandbox="$(mktemp -d "/tmp/vintrel-${1:-run}.XXXXXX")"
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data"
export XDG_STATE_HOME="$sandbox/state" XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
