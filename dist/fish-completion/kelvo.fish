# fish completion for kelvo and the emulated handheld
# SPDX-License-Identifier: GPL-3.0-or-later
#
# As the bash completion does, it reads verbs, flags and operands from the
# program's own --help: an operand named NAME.cvs completes to backup files
# and folders, DIR to folders, other operands to files. Installed once for
# each command, under its name.

function __kelvo_words --description 'the words after the program, without the one being completed'
    set -l words (commandline -opc)
    set -e words[1]
    printf '%s\n' $words
end

# The verb: the first word that is no flag and no flag's value.
function __kelvo_verb
    set -l skip 0
    for word in (__kelvo_words)
        if test $skip -eq 1
            set skip 0
        else if test "$word" = --socket
            set skip 1
        else if not string match -q -- '-*' $word
            echo $word
            return 0
        end
    end
    return 1
end

function __kelvo_verbs -a program
    set -l name (basename $program)
    $program --help 2>/dev/null | string replace -rf "^  $name ([a-z][a-z0-9-]*).*" '$1'
end

function __kelvo_flags -a program verb
    if test -z "$verb"
        $program --help 2>/dev/null | sed -n '/^options/,/^$/p'
    else
        $program $verb --help 2>/dev/null
    end | string match -ar -- '--?[a-z][a-z0-9-]*' | sort -u
end

# Backup files and folders that begin with `current`.
function __kelvo_backups -a current
    for path in $current*
        if test -d $path
            echo $path/
        else if string match -qi -- '*.cvs' $path
            echo $path
        end
    end
end

function __kelvo_complete
    set -l program (commandline -opc)[1]
    set -l current (commandline -ct)
    set -l verb (__kelvo_verb)
    if test -z "$verb"
        if string match -q -- '-*' $current
            __kelvo_flags $program
        else
            __kelvo_verbs $program
        end
        return
    end
    if test "$verb" = help
        __kelvo_verbs $program
        return
    end
    if string match -q -- '-*' $current
        __kelvo_flags $program $verb
        return
    end
    set -l usage (string join ' ' ($program $verb --help 2>/dev/null | sed -n '/^usage:/,/^$/p'))
    set -l tail (string replace -r ".*? $verb " '' -- $usage)
    set -l operands (string split ' ' -- (string replace -ra '[|\[\]]' ' ' -- $tail) |
        string match -r -- '^[A-Z][A-Z0-9_]*(?:\.[a-z]+)?$')
    # How many operands come before the one being completed.
    set -l count 0
    set -l seen 0
    for word in (__kelvo_words)
        if test $seen -eq 1
            string match -q -- '-?*' $word; or set count (math $count + 1)
        else if test "$word" = "$verb"
            set seen 1
        end
    end
    if test "$operands[1]" = DIR; and test $count -gt 0
        # handheld VERB DIR ...: after the folder, the verb's own words.
        string split ' ' -- (string replace -ra '[|\[\]]' ' ' -- (string replace -r '.*? DIR' '' -- $tail)) |
            string match -r -- '^[a-z][a-z0-9-]*$' | sort -u
        string match -q '*LOCAL*' -- $usage; and __fish_complete_path $current
        return
    end
    set -l operand $operands[(math $count + 1)]
    test -z "$operand"; and set operand $operands[-1]
    switch "$operand"
        case '*.cvs'
            __kelvo_backups $current
        case DIR
            __fish_complete_directories $current
        case ''
        case '*'
            __fish_complete_path $current
    end
end

complete -c (basename (status current-filename) .fish) -f -a '(__kelvo_complete)'
