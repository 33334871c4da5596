# fish completion for unsqueezo: its switches; file names as usual
complete -c unsqueezo -l help -d 'Show the usage text'
complete -c unsqueezo -l version -d 'Show the version'
