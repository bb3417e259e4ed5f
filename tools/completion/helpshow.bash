# bash completion for helpshow: a help file (*.hlp), then a slide show (*.shw), and /c.

_helpshow() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local files=0 i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            /[cC] | '/?') ;;
            *) files=$((files + 1)) ;;
        esac
    done
    COMPREPLY=()
    case $files in
        0) _filedir hlp ;;
        1) _filedir shw ;;
    esac
    # The switch that clears the screen first, wherever a word could start it.
    if [[ /c == "$cur"* ]]; then
        COMPREPLY+=(/c)
    fi
}
complete -F _helpshow helpshow
