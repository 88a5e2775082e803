# Debian packages the project needs, and a way to make sure they are there.
# Sourced by run.sh and test.sh.

# libcups2-dev: the declarations of the spooler's library, which the program loads only when a
# print starts.
BUILD_PACKAGES="cmake make g++ pkg-config libncurses-dev libcups2-dev"
# cpack's Debian package works out its dependencies with dpkg-shlibdeps; the test command checks
# the package with lintian and its program with hardening-check (devscripts), and takes the
# package's date from git.
PACKAGE_PACKAGES="dpkg-dev lintian devscripts git"
# The tests' own print spooler is a private scheduler (cups-daemon) reached by lp, lpstat and
# lpadmin (cups-client), with the text filter and the drivers of its queues (cups-filters,
# printer-driver-cups-pdf), a driverless printer (cups-ipp-utils' ippeveprinter, which needs a
# message bus of its own: dbus-daemon) and the rasteriser that counts the sheets
# (poppler-utils); the man page is checked by groff and mandoc; the terminal types beyond
# the basic ones (the direct-colour types, pcansi) come with ncurses-term; the samples' check
# and the fuzz seeds are made by python3 scripts.
TEST_PACKAGES="$BUILD_PACKAGES $PACKAGE_PACKAGES clang clang-format libclang-rt-14-dev libgtest-dev
    libbenchmark-dev libvterm-dev cups-daemon cups-client cups-filters cups-ipp-utils
    printer-driver-cups-pdf dbus-daemon poppler-utils ghostscript groff-base mandoc ncurses-term
    python3"

# ensure_packages PKG...: installs the missing ones when run as root; otherwise names them
# and stops.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are needed: ${missing[*]}" >&2
        echo "Install them (as root: apt-get install ${missing[*]}) and run this again." >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
