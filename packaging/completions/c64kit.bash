# bash completion for the c64kit programs: glint64-convert, kelp-encode and
# the seven C64 file tools. Installed once under each program's name, so that
# bash-completion loads it for whichever of them is completed first; it needs
# nothing from bash-completion itself.

# The words for one value of a glint64-convert or kelp-encode option.
_c64kit_modes="hires multicolour multicolour-interlaced fli fli-interlaced hires-cells multicolour-cells"
_c64kit_colours="black white red cyan purple green blue yellow orange brown light-red dark-grey grey light-green light-blue light-grey 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"

# COMPREPLY from a word list.
_c64kit_words() {
    local IFS=$' \t\n'
    COMPREPLY=($(compgen -W "$1" -- "$2"))
}

# COMPREPLY from file names (or, with "-d", folder names).
_c64kit_paths() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    if [[ $1 == -d ]]; then
        COMPREPLY=($(compgen -d -- "$2"))
    else
        COMPREPLY=($(compgen -f -- "$2"))
    fi
}

# The word being completed, the option it is the value of (empty when it is
# none), and whether the option was written as --name=value.
_c64kit_context() {
    cur=${COMP_WORDS[COMP_CWORD]}
    opt=
    if ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
        opt=${COMP_WORDS[COMP_CWORD - 2]}
    elif ((COMP_CWORD >= 2)) && [[ $cur == = ]]; then
        cur=
        opt=${COMP_WORDS[COMP_CWORD - 1]}
    elif ((COMP_CWORD >= 1)); then
        opt=${COMP_WORDS[COMP_CWORD - 1]}
    fi
}

_c64kit_glint64_convert() {
    local cur opt
    _c64kit_context
    case $opt in
        --mode) _c64kit_words "$_c64kit_modes" "$cur"; return ;;
        --match) _c64kit_words "classic perceptual" "$cur"; return ;;
        --palette) _c64kit_words "glint pepto colodore" "$cur"; return ;;
        --dither)
            _c64kit_words "classic floyd-steinberg atkinson bayer4 bayer8 blue-noise none" "$cur"
            return ;;
        --resize) _c64kit_words "fit crop stretch" "$cur"; return ;;
        --format) _c64kit_words "prg koala art" "$cur"; return ;;
        --border | --background | --picture | --multi01 | --multi10 | --multi11)
            _c64kit_words "$_c64kit_colours" "$cur"; return ;;
        --preview | --exe | --second | --decode) _c64kit_paths -f "$cur"; return ;;
        --saturation | --gamma | --contrast | --brightness) COMPREPLY=(); return ;;
    esac
    if [[ $cur == -* ]]; then
        _c64kit_words "--mode --match --palette --dither --no-dither --resize --format
            --preview --exe --second --decode --invert --optimise-border --no-optimise-border
            --border --background --picture --multi01 --multi10 --multi11 --saturation
            --max-saturation --gamma --contrast --brightness --help --version" "$cur"
        return
    fi
    _c64kit_paths -f "$cur"
}

_c64kit_kelp_encode() {
    local cur opt
    _c64kit_context
    case $opt in
        -d | --method) _c64kit_words "xy x2 x4 x8 uncomp" "$cur"; return ;;
        --levels) _c64kit_words "classic nearest" "$cur"; return ;;
        -o | --output) _c64kit_paths -d "$cur"; return ;;
        --codebook | --exe) _c64kit_paths -f "$cur"; return ;;
        -c | --current-frame | -n | --frames | -t | --tolerance | -a | --amount | \
            -i | --iterations | -s | --strength | --fps)
            COMPREPLY=(); return ;;
    esac
    if [[ $cur == -* ]]; then
        _c64kit_words "--output --current-frame --frames --tolerance --amount --iterations
            --levels --no-dither --positive-dither --strength --hires --interlace
            --exhaustive --motion-static --method --codebook --previews --exe --fps --fit
            --quiet --help --version" "$cur"
        return
    fi
    _c64kit_paths -f "$cur"
}

# The file tools: file names in the places of files, their switches after a
# "-", and the few values that are not files. Each letter of `places` is one
# positional argument: f a file, b a bank number, n a value with no
# completion (a C64 name, an address, a number).
_c64kit_file_tool() {
    local cur=${COMP_WORDS[COMP_CWORD]} switches= places i position=0
    case $1 in
        diskpull) places=fnf switches="-h" ;;
        disklabel) places=fnn ;;
        squeezo) places=ff switches="-r -b -x" ;;
        unsqueezo) places=ff ;;
        selfsqueezo) places=ffn switches="-b -x" ;;
        shapegrab) places=fbfn ;;
        hdrstrip) places=ffn ;;
    esac
    if [[ $cur == -* ]]; then
        if ((COMP_CWORD == 1)); then
            _c64kit_words "--help --version" "$cur"
        else
            _c64kit_words "$switches" "$cur"
        fi
        return
    fi
    # Which positional argument is being completed (switches do not count).
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -* ]] || ((position++))
    done
    case ${places:position:1} in
        f) _c64kit_paths -f "$cur" ;;
        b) _c64kit_words "0 1 2 3" "$cur" ;;
        *) COMPREPLY=() ;;
    esac
}

complete -F _c64kit_glint64_convert glint64-convert
complete -F _c64kit_kelp_encode kelp-encode
complete -F _c64kit_file_tool diskpull disklabel squeezo unsqueezo selfsqueezo shapegrab hdrstrip
